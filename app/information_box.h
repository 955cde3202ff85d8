#pragma once

class QString;
class QWidget;

// A modal information box under the program's title; name is its object name.
void showInformation(QWidget* owner, const char* name, const QString& text);

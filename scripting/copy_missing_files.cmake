# Copies every file below SOURCE to the same place below TARGET unless a file is there already.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
    if(NOT EXISTS "${TARGET}/${file}")
        get_filename_component(folder "${TARGET}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${SOURCE}/${file}" "${TARGET}/${file}")
    endif()
endforeach()

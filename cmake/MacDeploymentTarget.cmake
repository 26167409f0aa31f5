# The oldest macOS the bundle claims (LSMinimumSystemVersion) is the one the Qt in use needs: Qt's
# supported minimum, or the target Qt itself was built for where that is later (Homebrew builds
# Qt for the macOS it runs on, Sonoma at the latest). CMake takes CMAKE_OSX_DEPLOYMENT_TARGET
# before project(), when Qt is not found yet, so both versions are read from Qt's own CMake files,
# in the places find_package(Qt6) looks first: Qt6_DIR, CMAKE_PREFIX_PATH, beside PATH's bin.

function(umbuchar_qt_cmake_dir out)
    set(candidates ${Qt6_DIR})
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        list(APPEND candidates ${prefix}/lib/cmake/Qt6)
    endforeach()
    string(REPLACE ":" ";" path "$ENV{PATH}")
    foreach(bin IN LISTS path)
        if(bin MATCHES "/bin/?$")
            list(APPEND candidates ${bin}/../lib/cmake/Qt6)
        endif()
    endforeach()
    foreach(dir IN LISTS candidates)
        if(EXISTS ${dir}/Qt6Config.cmake)
            set(${out} ${dir} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# Qt6ConfigExtras.cmake names Qt's supported minimum, qt.toolchain.cmake the target Qt was built
# for; the later of the two, or nothing.
function(umbuchar_macos_needed_by_qt out)
    umbuchar_qt_cmake_dir(qt_dir)
    set(needed "")
    foreach(file IN ITEMS Qt6ConfigExtras.cmake qt.toolchain.cmake)
        if(NOT qt_dir OR NOT EXISTS ${qt_dir}/${file})
            continue()
        endif()
        file(STRINGS ${qt_dir}/${file} lines
            REGEX "set\\((QT_SUPPORTED_MIN_MACOS_VERSION|CMAKE_OSX_DEPLOYMENT_TARGET) \"[0-9.]+\"")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "\"([0-9.]+)\"" version "${line}")
            if(NOT needed OR CMAKE_MATCH_1 VERSION_GREATER needed)
                set(needed ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endforeach()
    set(${out} "${needed}" PARENT_SCOPE)
endfunction()

# MACOSX_DEPLOYMENT_TARGET, when set, counts on every configure (CMake itself reads it only on
# the first). A target given on the command line stays as given. Otherwise the target is worked
# out anew on every configure, so that it follows Qt after a `brew upgrade`: the one worked out
# last is remembered, and a cached target that still equals it was never the user's choice.
set(umbuchar_target_doc "Die älteste macOS-Version, auf der Umbuchar läuft")
if(NOT "$ENV{MACOSX_DEPLOYMENT_TARGET}" STREQUAL "")
    set(CMAKE_OSX_DEPLOYMENT_TARGET "$ENV{MACOSX_DEPLOYMENT_TARGET}" CACHE STRING
        "${umbuchar_target_doc}" FORCE)
    set(UMBUCHAR_WORKED_OUT_TARGET "$ENV{MACOSX_DEPLOYMENT_TARGET}" CACHE INTERNAL "")
elseif(NOT CMAKE_OSX_DEPLOYMENT_TARGET OR
       "${CMAKE_OSX_DEPLOYMENT_TARGET}" STREQUAL "${UMBUCHAR_WORKED_OUT_TARGET}")
    umbuchar_macos_needed_by_qt(needed)
    if(NOT needed)
        message(FATAL_ERROR "Kein Qt 6 gefunden, das seine älteste macOS-Version nennt; bitte "
            "-DCMAKE_PREFIX_PATH=<Qts Installationsordner> (wie make) oder "
            "-DCMAKE_OSX_DEPLOYMENT_TARGET=<Version> angeben.")
    endif()
    set(CMAKE_OSX_DEPLOYMENT_TARGET ${needed} CACHE STRING "${umbuchar_target_doc}" FORCE)
    set(UMBUCHAR_WORKED_OUT_TARGET ${needed} CACHE INTERNAL "")
endif()

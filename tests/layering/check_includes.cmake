# The libraries depend one way; the linker does not notice a header included against the grain (every
# test links all of data access), so this reads the includes themselves.
#   routines <- wire <- client <- dm <- document;  server <- wire, included only by the program start, tests and bench;
#   data access includes nothing above it, and the framework nothing of the shell, modules or trustee;
#   the business subsystems (modules/<name>) build on the item lines (modules/lines), not on each other;
#   the item lines include no subsystem, and neither sales nor production reaches into purchasing.
# Run: cmake -DSOURCE_DIR=<root> -P check_includes.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR not set")
endif()

# folder of the including file -> include prefixes it may not use
set(rules
    "dataaccess/routines|dataaccess/wire/ dataaccess/client/ dataaccess/dm/ dataaccess/document/ dataaccess/server/"
    "dataaccess/wire|dataaccess/client/ dataaccess/dm/ dataaccess/document/ dataaccess/server/"
    "dataaccess/client|dataaccess/dm/ dataaccess/document/ dataaccess/server/"
    "dataaccess/dm|dataaccess/document/ dataaccess/server/"
    "dataaccess/document|dataaccess/server/"
    "dataaccess/server|dataaccess/client/ dataaccess/dm/ dataaccess/document/"
    "dataaccess|framework/ shell/ modules/ trustee/ app/"
    "framework|dataaccess/server/ shell/ modules/ trustee/ app/"
    "modules|dataaccess/server/ shell/ trustee/ app/"
    "modules/lines|modules/master/ modules/sales/ modules/production/ modules/stock/ modules/all/ modules/purchasing/"
    "modules/master|modules/sales/ modules/production/ modules/all/"
    "modules/sales|modules/master/ modules/production/ modules/all/ modules/purchasing/"
    "modules/production|modules/master/ modules/sales/ modules/all/ modules/purchasing/"
    "modules/stock|modules/master/ modules/sales/ modules/production/ modules/all/"
    "modules/purchasing|modules/master/ modules/sales/ modules/production/ modules/stock/ modules/money/ modules/all/"
    "trustee|dataaccess/server/ shell/ modules/ app/"
    "shell|dataaccess/server/ app/")
# files allowed to include the server besides its own folder, tests and bench
set(server_users "shell/program.cpp")

set(violations "")
foreach(rule ${rules})
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 forbidden)
    string(REPLACE " " ";" forbidden "${forbidden}")
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file ${files})
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        set(not_here ${forbidden})
        if(rel IN_LIST server_users)
            list(REMOVE_ITEM not_here "dataaccess/server/")
        endif()
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
            foreach(prefix ${not_here})
                string(FIND "${target}" "${prefix}" at)
                if(at EQUAL 0)
                    list(APPEND violations "${rel} includes ${target}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the direction of the libraries:\n  ${text}")
endif()
message(STATUS "Includes follow the direction of the libraries")

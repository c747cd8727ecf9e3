# Checks the includes of one target against the map cmake/layering.cmake wrote for it: no header of a
# target it does not link (named in quotes or in angle brackets), no header of the request server outside
# the program start, no header of Qt's window and painting modules where those are not linked, and for a
# rules library not the message-box hook. Fails (and so stops the build) on the first target with a
# violation, listing them all.
# Run: cmake -DMAP=<build>/layering/<target>.cmake [-DUNITS_OVERRIDE=a.cpp;b.h] -P check_layering.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT MAP OR NOT EXISTS "${MAP}")
    message(FATAL_ERROR "MAP must name a layering map written at configure time")
endif()
include(${MAP})
if(UNITS_OVERRIDE)
    set(UNITS ${UNITS_OVERRIDE})
endif()

# Qt headers of the window and painting modules: by module path, or a class header of them by name.
set(window_prefixes QtWidgets/ QtGui/ QtPrintSupport/ QtOpenGL/)
set(window_headers
    QtWidgets QtGui QtPrintSupport QWidget QMessageBox QDialog QApplication QGuiApplication QMainWindow QLabel
    QLineEdit QComboBox QPushButton QToolButton QAbstractButton QCheckBox QTableView QHeaderView QLayout
    QVBoxLayout QHBoxLayout QGridLayout QFont QColor QPixmap QImage QIcon QPainter QPalette QCursor QKeyEvent
    QValidator QAction QMenu QFileDialog QInputDialog QPrinter QTextDocument QStandardItemModel QClipboard
    QDesktopServices)

set(violations "")
foreach(unit ${UNITS})
    if(NOT EXISTS "${unit}")
        continue()
    endif()
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${unit}")
    get_filename_component(here "${unit}" DIRECTORY)
    file(STRINGS "${unit}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
        # as the compiler looks: a quoted name beside the unit first, then both kinds from the tree's root,
        # then from the tests' root
        set(bases "${SOURCE_DIR}" "${SOURCE_DIR}/tests")
        set(shown "\"${name}\"")
        if(line MATCHES "include[ \t]*<")
            set(shown "<${name}>")
            if(NO_WINDOWS)
                set(bad FALSE)
                foreach(prefix ${window_prefixes})
                    string(FIND "${name}" "${prefix}" at)
                    if(at EQUAL 0)
                        set(bad TRUE)
                    endif()
                endforeach()
                if(name IN_LIST window_headers)
                    set(bad TRUE)
                endif()
                if(bad)
                    list(APPEND violations "${rel} includes <${name}>: a library without windows includes none of their headers")
                    continue()
                endif()
            endif()
        else()
            list(PREPEND bases "${here}")
        endif()
        # a header of this tree is held to the links whichever brackets name it
        set(path "")
        foreach(base ${bases})
            if(path STREQUAL "" AND NOT IS_DIRECTORY "${base}/${name}" AND EXISTS "${base}/${name}")
                get_filename_component(path "${base}/${name}" ABSOLUTE)
            endif()
        endforeach()
        if(path STREQUAL "")
            continue()
        endif()
        if(RULES AND path STREQUAL "${SOURCE_DIR}/dataaccess/routines/message_box.h")
            list(APPEND violations "${rel} includes ${shown}: a rule raises AppError, the screen shows it")
        elseif(path IN_LIST FORBIDDEN)
            list(APPEND violations "${rel} includes ${shown}, of a library ${TARGET} does not link")
        elseif(path IN_LIST SERVER_HEADERS AND NOT unit IN_LIST SERVER_USERS)
            list(APPEND violations "${rel} includes ${shown}: only the program start reaches into the server")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the libraries' links in ${TARGET}:\n  ${text}")
endif()

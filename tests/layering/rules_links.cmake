# Writes, for every rules library (see wolan_rules_library), the libraries it links directly or through
# the libraries below it and its own units, one line "name|lib,lib,...|unit,unit,...", to the file
# check_rules_libraries.cmake reads.
# Included once every target of the build is defined.
# (wolan_link_closure is cmake/layering.cmake's.)

get_property(wolan_rules_libraries GLOBAL PROPERTY WOLAN_RULES_LIBRARIES)
set(wolan_rules_links "")
foreach(lib ${wolan_rules_libraries})
    wolan_link_closure(${lib} closure)
    get_target_property(units ${lib} SOURCES)
    if(NOT units)
        set(units "")
    endif()
    # commas inside a line: a semicolon would split the line when the check reads it back
    string(REPLACE ";" "," closure "${closure}")
    string(REPLACE ";" "," units "${units}")
    string(APPEND wolan_rules_links "${lib}|${closure}|${units}\n")
endforeach()
set(WOLAN_RULES_LINKS_FILE ${CMAKE_BINARY_DIR}/layering/rules_links.txt)
file(WRITE ${WOLAN_RULES_LINKS_FILE} "${wolan_rules_links}")

# Writes a plug-in's resource script, OUTPUT, from the bitmap TITLE and from the bytes that QV_PLUGIN has put into
# the sections .pipl and .about of the static library CODE.

# read_section(NAME RESULT): the section's bytes in hexadecimal, with the zeros that pad it.
function(read_section name result)
    execute_process(COMMAND ${OBJDUMP} --full-contents --section=${name} ${CODE}
        OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n [0-9a-f]+( [0-9a-f]+)+" rows "${dump}")
    list(TRANSFORM rows REPLACE "\n [0-9a-f]+" "")
    string(REGEX REPLACE "[ ;]" "" bytes "${rows}")
    set(${result} ${bytes} PARENT_SCOPE)
endfunction()

# The list ends with the property "aeRD": its key, backwards, then its id, length and value.
read_section(.pipl pipl)
string(HEX DRea last_key)
string(REPEAT "." 24 three_words)
string(REGEX MATCH "^.*${last_key}${three_words}" pipl "${pipl}")
if(NOT pipl)
    message(FATAL_ERROR "${CODE} has no PiPL: one of its sources must use QV_PLUGIN")
endif()
string(REGEX REPLACE "(..)" "\\\\x\\1" pipl ${pipl})

read_section(.about about)
string(REGEX REPLACE "(..)" "\\\\x00\\1" about ${about})
string(REPLACE "\\x0000" "" about ${about})

file(WRITE ${OUTPUT} "LANGUAGE 9, 1
16000 PIPL { \"${pipl}\" }
IDB_TITLE BITMAP \"${TITLE}\"
STRINGTABLE { 1, L\"${about}\" }
")

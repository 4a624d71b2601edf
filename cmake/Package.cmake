# What artists get: Quorvalen.zip, whose one folder goes among the host's plug-ins.

get_property(effects GLOBAL PROPERTY QV_EFFECTS)
list(TRANSFORM effects REPLACE ".+" "$<TARGET_FILE:\\0>" OUTPUT_VARIABLE files)
list(APPEND files ${PROJECT_BINARY_DIR}/plugins/Splash.bmp)

add_custom_command(OUTPUT ${PROJECT_NAME}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_NAME}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_NAME}
    COMMAND ${CMAKE_COMMAND} -E copy ${files} ${PROJECT_NAME}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${PROJECT_NAME}.zip --format=zip ${PROJECT_NAME}
    DEPENDS ${files} qv_artwork VERBATIM)
add_custom_target(zip ALL DEPENDS ${PROJECT_NAME}.zip)

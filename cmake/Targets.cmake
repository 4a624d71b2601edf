# The two kinds of target the project is made of: a floor and an effect.

string(TOLOWER ${CMAKE_SYSTEM_NAME} QV_SYSTEM)

# add_floor(NAME [LIBRARY ...]): a static library of the current folder's sources.
function(add_floor name)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# add_effect(NAME [LIBRARY ...]): the plug-in NAME, made of the current folder's sources.
function(add_effect name)
    add_floor(${name}_code qv_common ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QV_EFFECTS ${name})

    add_library(${name} MODULE)
    target_link_libraries(${name} PRIVATE qv_entry $<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_code>)
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
    add_artwork(${name})
endfunction()

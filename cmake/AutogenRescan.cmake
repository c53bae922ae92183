# Sources are gathered by glob, so a new header changes the target's source list
# without touching any file that automoc watches; make automoc rescan whenever
# CMake rewrites the target's autogen description.
function(tessaro_rescan_autogen_on_source_changes target)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
        "${binary_dir}/CMakeFiles/${target}_autogen.dir/AutogenInfo.json")
endfunction()

# Target helpers: every folder is one target, named after its path.
#
#   tvx_add_library(platform_host SOURCES ... DEPENDS ... [OUTPUT "basekit_140x64.dll"])
#       a shared stand-in library; OUTPUT stages it under that file name (may hold a folder)
#   tvx_add_subsystem(plantools_connect_engine SOURCES ... DEPENDS ...)
#       a static, position-independent library linked into one module and its tests
#   tvx_add_module(plantools STAGED "Planbench/plantools_2k8x64.arx" SOURCES ... DEPENDS ...)
#       a loadable module with hidden visibility under its staged file name
#   tvx_add_tests(host_tests SOURCES ... DEPENDS ...)
#       adds sources to a test executable (created on first call); tests run through CTest
#
# Batches. Most of a compiler run goes into the standard library, GoogleTest and the platform's
# headers that every source includes, so every library, module and test executable compiles its
# sources in batches: a generated file per batch includes TVX_UNITY_BATCH of them, in the order of
# the target's source list (see _tvx_unity). A source added to a folder's list joins a batch by
# itself; nothing else is to be done unless it clashes.
#
# A clash: names private to one source (anonymous namespaces, statics, file-scope using-directives)
# share a compiler run with the sources next to it. A repeated name fails the batch ("redefinition
# of ..."); a repeated function name with other parameters compiles as an overload and may pick the
# neighbour's function, so look for that too (scripts/unity-clashes.py lists every file-private
# name that more than one source of a target defines). Resolve it by either
#   - renaming: give the private name a unique name, or share one definition through a header
#     (the better way, as long as no one else is editing the file), or
#   - the skip list: name the source in the target's TVX_UNITY_SKIP property, right after the
#     target in its folder's CMakeLists.txt (test executables: tests/CMakeLists.txt); it then
#     compiles on its own, as before batching:
#       set_property(TARGET plantools_pipes2d APPEND PROPERTY TVX_UNITY_SKIP PipeRun.cpp)
# A macro defined in a source stays defined for the sources after it in the batch: #undef it at
# the end of the source. -DTVX_UNITY=OFF builds every source on its own, to check that a source
# still compiles by itself.

set_property(GLOBAL PROPERTY TVX_STAGED_TARGETS "")
set_property(GLOBAL PROPERTY TVX_STAGE_DIRS "${TVX_STAGE_DIR}")
set_property(GLOBAL PROPERTY TVX_TEST_TARGETS "")
set_property(GLOBAL PROPERTY TVX_UNITY_TARGETS "")

option(TVX_UNITY "Compile the sources in batches, one compiler run per batch" ON)
set(TVX_UNITY_BATCH 8 CACHE STRING "Sources per batch when TVX_UNITY is on")
# Test code gains little from the release build's optimisation, which costs a good part of its
# compile time; the libraries under test keep the build type's level.
set(TVX_TEST_OPTIMIZE "$<$<NOT:$<CONFIG:Debug>>:-O1>")

function(_tvx_stage target staged)
    get_filename_component(dir "${staged}" DIRECTORY)
    get_filename_component(file "${staged}" NAME)
    # Keep the whole file name, extension included: the loader looks modules up by it.
    string(FIND "${file}" "." dot REVERSE)
    if(dot GREATER -1)
        string(SUBSTRING "${file}" 0 ${dot} base)
        string(SUBSTRING "${file}" ${dot} -1 suffix)
    else()
        set(base "${file}")
        set(suffix "")
    endif()
    set(out "${TVX_STAGE_DIR}")
    if(dir)
        set(out "${TVX_STAGE_DIR}/${dir}")
    endif()
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${suffix}"
        LIBRARY_OUTPUT_DIRECTORY "${out}" RUNTIME_OUTPUT_DIRECTORY "${out}")
    set_property(GLOBAL APPEND PROPERTY TVX_STAGE_DIRS "${out}")
    set_property(GLOBAL APPEND PROPERTY TVX_STAGED_TARGETS ${target})
endfunction()

function(tvx_add_library target)
    cmake_parse_arguments(A "" "OUTPUT" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} SHARED ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY TVX_UNITY_TARGETS ${target})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${A_DEPENDS})
    # A library's calls of its own functions go straight to them: no symbol lookup for each at
    # load time. Its data (objects, vtables, type information) stays one for the whole process.
    target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
    if(A_OUTPUT)
        _tvx_stage(${target} "${A_OUTPUT}")
    else()
        set_target_properties(${target} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY "${TVX_STAGE_DIR}")
        set_property(GLOBAL APPEND PROPERTY TVX_STAGED_TARGETS ${target})
    endif()
endfunction()

function(tvx_add_subsystem target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} STATIC ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY TVX_UNITY_TARGETS ${target})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${A_DEPENDS})
endfunction()

function(tvx_add_module target)
    cmake_parse_arguments(A "" "STAGED" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} MODULE ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY TVX_UNITY_TARGETS ${target})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${A_DEPENDS})
    # The module's calls of its own functions (most of them in its subsystems) go straight to
    # them: no symbol lookup for each at load time. Its data stays bound as before: an object
    # that the module makes of a host class keeps the host's vtable after the module is gone.
    target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
    _tvx_stage(${target} "${A_STAGED}")
endfunction()

function(tvx_add_tests target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT TARGET ${target})
        add_executable(${target})
        target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock tvx_test_home)
        target_compile_definitions(${target} PRIVATE
            TVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TVX_STAGE_DIR="${TVX_STAGE_DIR}"
            TVX_TESTDATA_DIR="${TVX_TESTDATA_DIR}"
            TVX_BINARY_DIR="${PROJECT_BINARY_DIR}")
        target_compile_options(${target} PRIVATE ${TVX_TEST_OPTIMIZE})
        set_target_properties(${target} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
        set_property(GLOBAL APPEND PROPERTY TVX_TEST_TARGETS ${target})
        set_property(GLOBAL APPEND PROPERTY TVX_UNITY_TARGETS ${target})
    endif()
    target_sources(${target} PRIVATE ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_DEPENDS})
endfunction()

# Replaces the C++ sources of a target by generated files that include up to TVX_UNITY_BATCH of
# them each, in list order. The includes are relative to the generated file, so the text does not
# depend on the folder of the clone. A source that cannot share a compiler run is left out by the
# target's TVX_UNITY_SKIP property (file names).
function(_tvx_unity target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(skip ${target} TVX_UNITY_SKIP)
    set(unity_dir "${PROJECT_BINARY_DIR}/unity/${target}")
    set(kept "")
    set(batch "")
    set(count 0)
    set(index 0)
    set(generated "")
    list(LENGTH sources total)
    set(position 0)
    foreach(source IN LISTS sources)
        math(EXPR position "${position} + 1")
        set(path "${source}")
        if(NOT path MATCHES "\\$<" AND NOT IS_ABSOLUTE "${path}")
            set(path "${source_dir}/${path}")
        endif()
        get_filename_component(name "${path}" NAME)
        if(path MATCHES "\\$<" OR NOT path MATCHES "\\.cpp$" OR (skip AND name IN_LIST skip))
            list(APPEND kept "${source}")
        else()
            file(RELATIVE_PATH rel "${unity_dir}" "${path}")
            string(APPEND batch "#include \"${rel}\"\n")
            math(EXPR count "${count} + 1")
        endif()
        if(count GREATER_EQUAL TVX_UNITY_BATCH OR (position EQUAL total AND count GREATER 0))
            set(file "${unity_dir}/${target}_${index}.cpp")
            file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
            list(APPEND generated "${file}")
            math(EXPR index "${index} + 1")
            set(batch "")
            set(count 0)
        endif()
    endforeach()
    # Batches of an earlier configuration that are no longer listed would only confuse a reader.
    file(GLOB stale "${unity_dir}/*.cpp")
    if(generated)
        list(REMOVE_ITEM stale ${generated})
    endif()
    if(stale)
        file(REMOVE ${stale})
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${generated})
    # GCC takes a class with a file-private base for one declared in a header once its source is
    # included; in a batch that is the normal case and no fault.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Called once at the end of the top-level list: every staged library and every test finds the
# staged libraries at run time without an install step.
function(tvx_finish)
    get_property(dirs GLOBAL PROPERTY TVX_STAGE_DIRS)
    list(REMOVE_DUPLICATES dirs)
    get_property(staged GLOBAL PROPERTY TVX_STAGED_TARGETS)
    get_property(tests GLOBAL PROPERTY TVX_TEST_TARGETS)
    foreach(t IN LISTS staged tests TVX_EXTRA_RPATH_TARGETS)
        if(TARGET ${t})
            set_target_properties(${t} PROPERTIES BUILD_RPATH "${dirs}")
        endif()
    endforeach()
    if(TVX_UNITY)
        get_property(batched GLOBAL PROPERTY TVX_UNITY_TARGETS)
        foreach(t IN LISTS batched)
            _tvx_unity(${t})
        endforeach()
    endif()
    foreach(t IN LISTS tests)
        gtest_discover_tests(${t} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
            PROPERTIES ENVIRONMENT "TVX_STAGE_DIR=${TVX_STAGE_DIR}")
    endforeach()
endfunction()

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

set_property(GLOBAL PROPERTY TVX_STAGED_TARGETS "")
set_property(GLOBAL PROPERTY TVX_STAGE_DIRS "${TVX_STAGE_DIR}")
set_property(GLOBAL PROPERTY TVX_TEST_TARGETS "")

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
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${A_DEPENDS})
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
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${A_DEPENDS})
endfunction()

function(tvx_add_module target)
    cmake_parse_arguments(A "" "STAGED" "SOURCES;DEPENDS" ${ARGN})
    add_library(${target} MODULE ${A_SOURCES})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${A_DEPENDS})
    _tvx_stage(${target} "${A_STAGED}")
endfunction()

function(tvx_add_tests target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT TARGET ${target})
        add_executable(${target})
        target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
        target_compile_definitions(${target} PRIVATE
            TVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TVX_STAGE_DIR="${TVX_STAGE_DIR}"
            TVX_TESTDATA_DIR="${TVX_TESTDATA_DIR}"
            TVX_BINARY_DIR="${PROJECT_BINARY_DIR}")
        set_target_properties(${target} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
        set_property(GLOBAL APPEND PROPERTY TVX_TEST_TARGETS ${target})
    endif()
    target_sources(${target} PRIVATE ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_DEPENDS})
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
    foreach(t IN LISTS tests)
        gtest_discover_tests(${t} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
            PROPERTIES ENVIRONMENT "TVX_STAGE_DIR=${TVX_STAGE_DIR}")
    endforeach()
endfunction()

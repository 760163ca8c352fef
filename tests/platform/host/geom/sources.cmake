# Geometry tests.
list(APPEND HOST_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AngleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Curve3dTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OcsTest.cpp
)

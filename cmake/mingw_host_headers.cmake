# QCoro's task, signal and future awaiters and nlohmann/json are header-only. Debian ships them
# for the build machine only, so the Windows cross build takes just their header folders (never
# the rest of /usr/include), through links in the build folder. No QCoro library is linked.
set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann qcoro6)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install nlohmann-json3-dev and qcoro-qt6-dev")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()

add_library(QCoro6::Core INTERFACE IMPORTED)
target_include_directories(QCoro6::Core INTERFACE
  ${host_headers}/qcoro6 ${host_headers}/qcoro6/qcoro ${host_headers}/qcoro6/QCoro)
target_compile_definitions(QCoro6::Core INTERFACE QCOROCORE_STATIC_DEFINE)
target_link_libraries(QCoro6::Core INTERFACE Qt6::Core)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${host_headers})

# The DLLs the cross-built Windows app needs, laid out beside the executable the way windeployqt
# lays them out (plugins in platforms/, imageformats/ and styles/ next to the exe), so that the
# installed folder runs on a Windows machine as it is.
set(qt_libraries Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent)
if(TARGET Qt6::Network)
  list(APPEND qt_libraries Qt6::Network)
endif()
foreach(lib IN LISTS qt_libraries)
  install(FILES $<TARGET_FILE:${lib}> DESTINATION bin)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION bin/platforms)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> DESTINATION bin/imageformats)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION bin/styles)
install(FILES $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE:SDL2_mixer::SDL2_mixer> DESTINATION bin)
# The photo-format decoders (scripts/build_windows_photo_deps): libheif with its HEVC and AV1
# decoders, and libwebp with its container reader.
foreach(dll libheif.dll libde265.dll libdav1d.dll libwebp.dll libwebpdemux.dll)
  if(NOT EXISTS ${PIKARIMO_WINDOWS_PHOTO_DEPS}/bin/${dll})
    message(FATAL_ERROR "The photo decoder ${dll} is not in ${PIKARIMO_WINDOWS_PHOTO_DEPS}/bin")
  endif()
  install(FILES ${PIKARIMO_WINDOWS_PHOTO_DEPS}/bin/${dll} DESTINATION bin)
endforeach()
# libwebp 1.3 and later keep their colour conversion in a DLL of their own, which libwebp.dll loads.
if(EXISTS ${PIKARIMO_WINDOWS_PHOTO_DEPS}/bin/libsharpyuv.dll)
  install(FILES ${PIKARIMO_WINDOWS_PHOTO_DEPS}/bin/libsharpyuv.dll DESTINATION bin)
endif()

# The compiler's own runtime: the C++ library, the unwinder and the POSIX threads library.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The mingw-w64 runtime file ${dll} was not found")
  endif()
  install(FILES ${path} DESTINATION bin)
endforeach()

# Qt's own texts in Japanese, from the build machine's Qt of the same version (the .qm files do
# not depend on the platform).
set(qt_translations /usr/share/qt6/translations)
foreach(qm qtbase_ja.qm)
  if(EXISTS ${qt_translations}/${qm})
    install(FILES ${qt_translations}/${qm} DESTINATION bin/translations)
  endif()
endforeach()

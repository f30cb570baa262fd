# What the Windows programs need beside them: the Qt DLLs, the plugins Qt loads at run
# time (platforms, style, image formats) and the MinGW runtime. There is no windeployqt
# in our Qt build: they are copied here, into the programs' folder, at build time.
set(dossier ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

set(dlls)
set(runtime)
foreach(module Core Gui Widgets PrintSupport Network)
  list(APPEND dlls $<TARGET_FILE:Qt6::${module}>)
endforeach()
if(KELVOR_BUILD_TESTS)
  list(APPEND dlls $<TARGET_FILE:Qt6::Test>)
endif()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE chemin OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${chemin}")
    message(FATAL_ERROR "MinGW runtime ${dll} not found (g++-mingw-w64-x86-64-posix)")
  endif()
  list(APPEND runtime ${chemin})
endforeach()
# Debian's MinGW runtime keeps its symbols (libstdc++ 24 MB, 2 MB without).
set(runtime_nu)
foreach(dll IN LISTS runtime)
  cmake_path(GET dll FILENAME nom)
  list(APPEND runtime_nu COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${dossier}/${nom} ${dll})
endforeach()

# The tests run on the offscreen platform, the program on the windows one.
set(plateformes $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>)
set(styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(images $<TARGET_FILE:Qt6::QICOPlugin> $<TARGET_FILE:Qt6::QJpegPlugin> $<TARGET_FILE:Qt6::QGifPlugin>)

add_custom_target(deploiement ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dossier}/platforms ${dossier}/styles ${dossier}/imageformats
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} ${dossier}
  ${runtime_nu}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${plateformes} ${dossier}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${styles} ${dossier}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${images} ${dossier}/imageformats
  COMMENT "Qt and MinGW runtime beside the programs"
  VERBATIM)

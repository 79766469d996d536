# The web viewer: the viewer and the portable host part compiled to WebAssembly with emscripten, then
# embedded with the page's template, style, script and font into selfdoc for `pack --html`.
find_program(SELFDOC_EMXX em++)
if(SELFDOC_EMXX)
  set(web_default ON)
else()
  set(web_default OFF)
endif()
option(SELFDOC_WEB "Build the web viewer with emscripten and embed it for pack --html" ${web_default})

set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(WEB_VIEWER_SCRIPT ${WEB_DIR}/viewer.js)
set(WEB_PARTS ${EMBED_DIR}/web_parts.inc)

if(SELFDOC_WEB)
  if(NOT SELFDOC_EMXX)
    message(FATAL_ERROR "SELFDOC_WEB needs emscripten's em++")
  endif()
  set(web_sources ${VIEWER_SOURCES} ${PORTABLE_HOST_SOURCES} ${WEB_ONLY_SOURCES})
  file(GLOB_RECURSE web_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
  # Asyncify unwinds and rewinds the stack only at the client's two waits; the standard library and
  # the C runtime never reach them, so they are left as they are.
  set(web_asyncify_imports "['page_wait_for_key','page_sleep']")
  set(web_asyncify_remove "['std::*','__*','operator new*','mem*','str*','dlmalloc','dlfree','sbrk','selfdoc::cp437_*','selfdoc::document_title*','selfdoc::append_utf8*']")
  set(web_flags
    -std=c++20 -Oz -DSELFDOC_VERSION="${PROJECT_VERSION}" -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_BINARY_DIR}
    --no-entry -sMODULARIZE=1 -sEXPORT_NAME=createSelfdocViewer -sENVIRONMENT=web -sSINGLE_FILE=1
    -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=262144
    -sASYNCIFY=1 -sASYNCIFY_IMPORTS=${web_asyncify_imports} -sASYNCIFY_REMOVE=${web_asyncify_remove}
    "-sEXPORTED_FUNCTIONS=['_malloc','_selfdoc_run','_selfdoc_glyph']")
  # Debian's emscripten finds its node modules (acorn) in Debian's folder, whichever node runs it.
  add_custom_command(OUTPUT ${WEB_VIEWER_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIR}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${SELFDOC_EMXX} ${web_flags} ${web_sources} -o ${WEB_VIEWER_SCRIPT}
    DEPENDS ${web_sources} ${web_headers} ${EMBED_DIR}/dos_viewer.inc ${CMAKE_SOURCE_DIR}/web/web.cmake
    COMMENT "Compiling the web viewer with emscripten"
    VERBATIM)
  selfdoc_embed(selfdoc_web_parts ${WEB_PARTS}
    web_html:text:${CMAKE_SOURCE_DIR}/web/page.html web_style:code:${CMAKE_SOURCE_DIR}/web/page.css
    web_page_script:code:${CMAKE_SOURCE_DIR}/web/selfdoc.js web_viewer_script:text:${WEB_VIEWER_SCRIPT}
    web_font:text:${CELL_FONT_HEX})
  add_dependencies(selfdoc_web_parts selfdoc_dos_viewer_bytes)  # the web viewer carries it too
  add_dependencies(selfdoc_host selfdoc_web_parts)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/authoring/web_parts.cpp PROPERTIES
    COMPILE_DEFINITIONS "SELFDOC_WEB_PARTS=\"${WEB_PARTS}\""
    COMPILE_OPTIONS -Wno-overlength-strings)
endif()

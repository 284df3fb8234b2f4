# The browser page (web/): both programs built to WebAssembly on the software engine
# by Debian's emscripten, in a build of their own, and put into one HTML file with
# their WebAssembly inline. Its tests run in headless Chromium through playwright-core
# (npm ci in web/tests), when those are found too. On when emscripten and node are
# found; a build for another system, or with sanitizers, leaves it out
# (-DWCIECIE_WEB=OFF).
find_program(WCIECIE_EMCMAKE emcmake)
find_program(WCIECIE_EMXX em++)
find_program(WCIECIE_NODE NAMES node nodejs)
find_program(WCIECIE_CHROMIUM NAMES chromium chromium-browser)
set(WCIECIE_PLAYWRIGHT ${PROJECT_SOURCE_DIR}/web/tests/node_modules/playwright-core/package.json)
if(WCIECIE_EMCMAKE AND WCIECIE_EMXX AND WCIECIE_NODE)
  set(WCIECIE_WEB_DEFAULT ON)
else()
  set(WCIECIE_WEB_DEFAULT OFF)
endif()
option(WCIECIE_WEB "Build the browser page and its browser tests" ${WCIECIE_WEB_DEFAULT})
if(NOT WCIECIE_WEB)
  message(STATUS "Browser page: off")
  return()
endif()
if(NOT WCIECIE_EMCMAKE OR NOT WCIECIE_EMXX OR NOT WCIECIE_NODE)
  message(FATAL_ERROR "WCIECIE_WEB needs emscripten (emcmake, em++) and node")
endif()
message(STATUS "Browser page: on")

include(ExternalProject)
# Debian's emscripten finds its JavaScript modules through NODE_PATH.
set(WCIECIE_EM_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(WCIECIE_WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
set(WCIECIE_WASM_DIALOGUE ${WCIECIE_WASM_DIR}/app/wciecie.js)
set(WCIECIE_WASM_BATCH ${WCIECIE_WASM_DIR}/app/batch/wciecie-batch.js)
ExternalProject_Add(wciecie_wasm
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${WCIECIE_WASM_DIR}
  CONFIGURE_COMMAND ${WCIECIE_EM_ENV} ${WCIECIE_EMCMAKE} ${CMAKE_COMMAND} -G "${CMAKE_GENERATOR}"
    -S ${PROJECT_SOURCE_DIR} -B ${WCIECIE_WASM_DIR} -DCMAKE_BUILD_TYPE=Release
    -DWCIECIE_ENGINE=soft -DWCIECIE_TESTS=OFF -DWCIECIE_STATIC=OFF -DWCIECIE_WEB=OFF
    -DWCIECIE_WERROR=${WCIECIE_WERROR}
  BUILD_COMMAND ${WCIECIE_EM_ENV} ${CMAKE_COMMAND} --build ${WCIECIE_WASM_DIR}
    --target wciecie wciecie-batch
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${WCIECIE_WASM_DIALOGUE} ${WCIECIE_WASM_BATCH})

set(WCIECIE_PAGE ${CMAKE_BINARY_DIR}/web/wciecie.html)
set(WCIECIE_PAGE_SOURCES ${PROJECT_SOURCE_DIR}/web/page.html ${PROJECT_SOURCE_DIR}/web/page.js
    ${PROJECT_SOURCE_DIR}/web/worker.js ${PROJECT_SOURCE_DIR}/web/assemble_page.js)
add_custom_command(OUTPUT ${WCIECIE_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web
  COMMAND ${WCIECIE_NODE} ${PROJECT_SOURCE_DIR}/web/assemble_page.js ${PROJECT_SOURCE_DIR}/web/page.html
    ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/web/worker.js ${WCIECIE_WASM_DIALOGUE}
    ${WCIECIE_WASM_BATCH} ${WCIECIE_PAGE}
  DEPENDS ${WCIECIE_PAGE_SOURCES} ${WCIECIE_WASM_DIALOGUE} ${WCIECIE_WASM_BATCH} wciecie_wasm
  COMMENT "The browser page, one file")
add_custom_target(web_page ALL DEPENDS ${WCIECIE_PAGE})

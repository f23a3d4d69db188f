# SPDX-License-Identifier: MIT
# Builds and runs the consumer project against this build of the queue.
#   cmake -DMODO=instalado|subdiretorio|subdiretorio_instalando|subdiretorio_com_testes
#         -DCONSTRUCAO=<build dir> -DFONTE=<source dir> -DTRABALHO=<scratch dir>
#         -DGERADOR=<generator> -DCOMPILADOR=<c++> -P consumidor.cmake
cmake_minimum_required(VERSION 3.21)

function(roda)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE resultado)
  if(NOT resultado EQUAL 0)
    string(REPLACE ";" " " comando "${ARGV}")
    message(FATAL_ERROR "falhou (${resultado}): ${comando}")
  endif()
endfunction()

file(REMOVE_RECURSE ${TRABALHO})
set(opcoes -G ${GERADOR} -DCMAKE_CXX_COMPILER=${COMPILADOR})
if(MODO STREQUAL "instalado")
  roda(${CMAKE_COMMAND} --install ${CONSTRUCAO} --prefix ${TRABALHO}/prefixo)
  list(APPEND opcoes -DCMAKE_PREFIX_PATH=${TRABALHO}/prefixo)
else()
  list(APPEND opcoes -DFILAPRIO_FONTE=${FONTE})
  if(MODO STREQUAL "subdiretorio_instalando")
    list(APPEND opcoes -DFILAPRIO_INSTALL=ON)
  elseif(MODO STREQUAL "subdiretorio_com_testes")
    list(APPEND opcoes -DFILAPRIO_BUILD_TESTS=ON)
  endif()
endif()
# Every header of the tree outside the queue's own folder is for the programs alone.
file(GLOB cabecalhos RELATIVE ${FONTE} ${FONTE}/src/*.h ${FONTE}/console/*.h)
set(privados "")
foreach(cabecalho IN LISTS cabecalhos)
  get_filename_component(nome ${cabecalho} NAME_WE)
  list(APPEND privados ${nome})
endforeach()
string(REPLACE ";" "," lista_privados "${privados}")
list(APPEND opcoes -DPRIVADOS=${lista_privados})

roda(${CMAKE_COMMAND} -S ${FONTE}/tests/consumidor -B ${TRABALHO}/build ${opcoes})

# Asked for its tests, a guest names every target of its own filaprio_...,
# but for the library and the two programs, whose names are theirs.
if(MODO STREQUAL "subdiretorio_com_testes")
  file(READ ${TRABALHO}/build/alvos_da_fila.txt alvos)
  list(FILTER alvos EXCLUDE REGEX "^(filaprio_.+|FilaPrioridadeHeap|fila_demo|fila_triagem)$")
  if(alvos)
    message(FATAL_ERROR "the queue's tests name targets a parent may have: ${alvos}")
  endif()
  return()
endif()

# A guest brings the library and nothing else into its parent's build.
if(NOT MODO STREQUAL "instalado")
  file(READ ${TRABALHO}/build/alvos_da_fila.txt alvos)
  if(NOT alvos STREQUAL "FilaPrioridadeHeap")
    message(FATAL_ERROR "the parent's build holds more than the queue's library: ${alvos}")
  endif()
  if(EXISTS ${TRABALHO}/build/filaprio/CTestTestfile.cmake)
    message(FATAL_ERROR "the guest turned testing on in its folder, with no tests asked for")
  endif()
endif()

# Nor into its parent's cache anything but the options a parent may set
# (and, asked to install, the install's standard folders): what the
# guest's cache holds beyond that of the same project without the guest.
# project() records every project's folders, the queue's too, as STATIC.
function(entradas_do_cache pasta saida)
  file(STRINGS ${pasta}/CMakeCache.txt linhas REGEX "^[A-Za-z_][A-Za-z0-9_.+-]*:[A-Z]+=")
  list(FILTER linhas EXCLUDE REGEX ":(INTERNAL|STATIC)=")
  list(TRANSFORM linhas REPLACE ":.*" "")
  set(${saida} ${linhas} PARENT_SCOPE)
endfunction()
if(NOT MODO STREQUAL "instalado")
  file(WRITE ${TRABALHO}/sem_a_fila/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.21)\nproject(consumidor LANGUAGES CXX)\n")
  roda(${CMAKE_COMMAND} -S ${TRABALHO}/sem_a_fila -B ${TRABALHO}/sem_a_fila/build ${opcoes})
  entradas_do_cache(${TRABALHO}/build com_a_fila)
  entradas_do_cache(${TRABALHO}/sem_a_fila/build sem_a_fila)
  set(opcoes_da_fila FILAPRIO_BUILD_BENCH FILAPRIO_BUILD_FUZZ FILAPRIO_BUILD_PROGRAMS
                     FILAPRIO_BUILD_TESTS FILAPRIO_INSTALL)
  foreach(lista com_a_fila opcoes_da_fila)
    list(REMOVE_ITEM ${lista} ${sem_a_fila})
    list(SORT ${lista})
  endforeach()
  if(MODO STREQUAL "subdiretorio_instalando")
    list(FILTER com_a_fila EXCLUDE REGEX "^CMAKE_INSTALL_")
  endif()
  if(NOT com_a_fila STREQUAL opcoes_da_fila)
    message(FATAL_ERROR "the guest's entries in its parent's cache: ${com_a_fila}\n"
                        "rather than only its options: ${opcoes_da_fila}")
  endif()
endif()

roda(${CMAKE_COMMAND} --build ${TRABALHO}/build)
roda(${TRABALHO}/build/consumidor)

# The queue's include folder holds its header and nothing else.
foreach(cabecalho IN LISTS privados)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TRABALHO}/build --target privado_${cabecalho}
                  RESULT_VARIABLE resultado OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
  if(resultado EQUAL 0)
    message(FATAL_ERROR "a caller of the queue can include ${cabecalho}.h")
  endif()
  if(NOT saida MATCHES "${cabecalho}\\.h")
    message(FATAL_ERROR "privado_${cabecalho} failed for another reason:\n${saida}")
  endif()
endforeach()

# A guest project adds nothing of its own to its parent's install; asked
# to, it adds the library, its header and its package files, but none of
# the programs it did not build.
if(NOT MODO STREQUAL "instalado")
  roda(${CMAKE_COMMAND} --install ${TRABALHO}/build --prefix ${TRABALHO}/instalado)
  file(GLOB_RECURSE instalados RELATIVE ${TRABALHO}/instalado ${TRABALHO}/instalado/*)
  if(MODO STREQUAL "subdiretorio" AND NOT instalados STREQUAL "bin/consumidor")
    message(FATAL_ERROR "the parent's install holds more than its own program: ${instalados}")
  endif()
  file(GLOB programas RELATIVE ${TRABALHO}/instalado ${TRABALHO}/instalado/bin/*)
  if(MODO STREQUAL "subdiretorio_instalando" AND
     (NOT programas STREQUAL "bin/consumidor" OR
      NOT EXISTS ${TRABALHO}/instalado/include/FilaPrioridadeHeap.h))
    message(FATAL_ERROR "the parent's install should hold the queue's header and no program "
                        "but its own: ${instalados}")
  endif()
endif()

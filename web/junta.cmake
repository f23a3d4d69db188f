# SPDX-License-Identifier: MIT
# Puts the compiled module and the page's script into the page:
#   cmake -DMODELO=pagina.html -DMODULO=fila_web.js -DSCRIPT=pagina.js -DSAIDA=fila.html -P junta.cmake
cmake_minimum_required(VERSION 3.21)
file(READ ${MODELO} pagina)
file(READ ${MODULO} modulo)
file(READ ${SCRIPT} script)
foreach(parte modulo script)
  # A script's text may not close the element it is inlined in.
  string(FIND "${${parte}}" "</script" fechamento)
  if(NOT fechamento EQUAL -1)
    message(FATAL_ERROR "${parte} holds </script and cannot be inlined")
  endif()
endforeach()
string(REPLACE "/*== modulo ==*/" "${modulo}" pagina "${pagina}")
string(REPLACE "/*== pagina ==*/" "${script}" pagina "${pagina}")
file(WRITE ${SAIDA} "${pagina}")

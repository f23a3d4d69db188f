# SPDX-License-Identifier: MIT
# Puts the compiled module and the page's script, its files joined in the
# order given, into the page, and the hashes of the two inline scripts
# into its content security policy; and the module's source, which the
# page shows, as the text of an inert element:
#   cmake -DMODELO=pagina.html -DMODULO=fila_web.js -DSCRIPTS=a.js,b.js -DFONTE=FilaPrioridadeHeap.cpp
#         -DSAIDA=fila.html -P junta.cmake
cmake_minimum_required(VERSION 3.21)

# The base64 of the bytes that hex spells, as a policy writes a hash.
function(base64_de hex saida)
  set(letras "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" n)
  set(texto "")
  set(i 0)
  while(i LESS n)
    # Three bytes, six hex digits, make four letters; the last group may be short.
    string(SUBSTRING "${hex}" ${i} 6 grupo)
    string(LENGTH "${grupo}" digitos)
    math(EXPR bytes "${digitos} / 2")
    string(SUBSTRING "${grupo}000000" 0 6 grupo)
    math(EXPR valor "0x${grupo}")
    foreach(deslocamento 18 12 6 0)
      math(EXPR letra "(${valor} >> ${deslocamento}) & 63")
      string(SUBSTRING "${letras}" ${letra} 1 c)
      string(APPEND texto "${c}")
    endforeach()
    # A SHA-256 hash is 32 bytes: ten groups of three, and one of two.
    if(bytes EQUAL 2)
      string(REGEX REPLACE ".$" "=" texto "${texto}")
    endif()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${saida} "${texto}" PARENT_SCOPE)
endfunction()

file(READ ${MODELO} pagina)
file(READ ${MODULO} modulo)
set(script "")
string(REPLACE "," ";" SCRIPTS "${SCRIPTS}")
foreach(arquivo ${SCRIPTS})
  file(READ ${arquivo} parte)
  string(APPEND script "${parte}")
endforeach()
set(hashes "")
foreach(parte modulo script)
  # A script's text may not close the element it is inlined in.
  string(FIND "${${parte}}" "</script" fechamento)
  if(NOT fechamento EQUAL -1)
    message(FATAL_ERROR "${parte} holds </script and cannot be inlined")
  endif()
  # The element's whole text, as the template puts it between its tags.
  string(SHA256 hash "\n${${parte}}\n")
  base64_de(${hash} hash)
  string(APPEND hashes " 'sha256-${hash}'")
endforeach()
string(FIND "${pagina}" "<script>\n/*== modulo ==*/\n</script>\n<script>\n/*== pagina ==*/\n</script>" molde)
if(molde EQUAL -1)
  message(FATAL_ERROR "${MODELO} lacks the two script elements whose hashes it is given")
endif()
string(REPLACE "/*== hashes ==*/" "${hashes}" pagina "${pagina}")
string(REPLACE "/*== modulo ==*/" "${modulo}" pagina "${pagina}")
string(REPLACE "/*== pagina ==*/" "${script}" pagina "${pagina}")
# The source goes in last, where the template alone marks its place, so
# that no text of it is taken for a mark; escaped, it can neither end its
# element nor begin another, and it is no script, which the policy would
# have to name.
file(READ ${FONTE} fonte)
string(REPLACE "&" "&amp;" fonte "${fonte}")
string(REPLACE "<" "&lt;" fonte "${fonte}")
set(marca "<template id=\"fonte-do-modulo\">/*== fonte ==*/</template>")
string(FIND "${pagina}" "${marca}" lugar)
string(FIND "${pagina}" "${marca}" ultimo REVERSE)
if(lugar EQUAL -1 OR NOT lugar EQUAL ultimo)
  message(FATAL_ERROR "the page must hold the source's template once, and its script no mark of it")
endif()
string(REPLACE "${marca}" "<template id=\"fonte-do-modulo\">${fonte}</template>" pagina "${pagina}")
file(WRITE ${SAIDA} "${pagina}")

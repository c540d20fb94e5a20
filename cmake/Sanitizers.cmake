# QUENLOR_SANITIZE takes a comma-separated list for -fsanitize (for example
# "address,undefined" or "thread"). It applies to every target, JUCE included,
# so that the instrumented code sees consistent object layouts.
set(QUENLOR_SANITIZE "" CACHE STRING "Sanitizers to build with")

if(QUENLOR_SANITIZE)
    add_compile_options(-fsanitize=${QUENLOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${QUENLOR_SANITIZE})
endif()

# QZ_SANITIZE=address,undefined or thread instruments everything built in the tree, GoogleTest included.
if(QZ_SANITIZE)
    set(_qz_san -fsanitize=${QZ_SANITIZE} -fno-omit-frame-pointer -g)
    if(QZ_SANITIZE MATCHES "undefined")
        list(APPEND _qz_san -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${_qz_san})
    add_link_options(-fsanitize=${QZ_SANITIZE})
endif()

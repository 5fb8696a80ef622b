# The public headers are what lies under include/: the umbrella header Quorvel_Zunta.h and the folder
# Quorvel_Zunta/. A host puts include/ on its path and writes these paths; the installed include folder holds
# the same. Everything else of the library is its own (the HeaderLayout test holds the tree to that).
#   QZ_PUBLIC_HEADERS     the include paths of the headers that this target installs
#   QZ_OWN_LAYER_HEADERS  the own platform layer's declarations of the Win32 names, installed only where the
#                         target has the layer (on Windows Quorvel_Zunta/platform/win32.h is <windows.h>)
file(GLOB_RECURSE QZ_PUBLIC_HEADERS RELATIVE ${PROJECT_SOURCE_DIR}/include CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/include/*.h)
file(GLOB QZ_OWN_LAYER_HEADERS RELATIVE ${PROJECT_SOURCE_DIR}/include CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/include/Quorvel_Zunta/platform/win32api/*.h)
if(NOT QZ_OWN_PLATFORM_LAYER)
    list(REMOVE_ITEM QZ_PUBLIC_HEADERS ${QZ_OWN_LAYER_HEADERS})
endif()

// Test support: the failure code a call reports through the class library's dispatch exception.
#pragma once

#include "Quorvel_Zunta/classlib/Exception.h"

#include <functional>

// S_OK when the call returns; otherwise the SCODE of the COleDispatchException it throws (deleted here).
inline SCODE DispatchCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (COleDispatchException* e) {
        const SCODE code = e->m_scError;
        e->Delete();
        return code;
    }
    return S_OK;
}

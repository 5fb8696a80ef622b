#include "Quorvel_Zunta/webview/HtmlBrower.h"

BEGIN_MESSAGE_MAP(CHtmlBrower, CHtmlView)
END_MESSAGE_MAP()

CHtmlBrower::CHtmlBrower() : m_bEnableBrowser(false) {}

CHtmlBrower::~CHtmlBrower() {
    m_strNavigateUrl.Empty();
}

void CHtmlBrower::Navigate(LPCTSTR pszUrl) {
    m_strNavigateUrl = pszUrl;
    if (m_bEnableBrowser) {
        CHtmlView::Navigate(m_strNavigateUrl, 0, nullptr, nullptr, nullptr, 0);
    }
}

bool CHtmlBrower::EnableBrowser(bool bEnable) {
    if (bEnable == m_bEnableBrowser) {
        return m_bEnableBrowser;
    }
    m_bEnableBrowser = bEnable;
    if (m_bEnableBrowser) {
        // An empty address is skipped here, although Navigate hands one on.
        if (m_hWnd != nullptr && !m_strNavigateUrl.IsEmpty()) {
            CHtmlView::Navigate(m_strNavigateUrl, 0, nullptr, nullptr, nullptr, 0);
        }
    } else {
        m_strNavigateUrl.Empty();
    }
    return m_bEnableBrowser;
}

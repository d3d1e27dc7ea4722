#pragma once

#include <memory>
#include <vector>

#include "miravo/CMiravoHelper.h"

// Dispatcher of the desktop application's requests.
class CMiravoBase {
public:
    static CMiravoBase* getInstance();

    CMiravoHelper* getHelper() const { return m_helper.get(); }
    void InitFinished(int stage);

    CMiravoBase(const CMiravoBase&) = delete;
    CMiravoBase& operator=(const CMiravoBase&) = delete;

private:
    CMiravoBase();

    std::vector<unsigned char> m_buffer;
    std::unique_ptr<CMiravoHelper> m_helper;
};

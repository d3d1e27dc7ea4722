#pragma once

#include <memory>

#include "core/BaseEvent.h"

class CWorker {
public:
    virtual ~CWorker() = default;
    virtual void process(const std::shared_ptr<CBaseEvent>& event) = 0;
    virtual bool matched(const std::shared_ptr<CBaseEvent>&) { return false; }
};

class CImageWorker : public CWorker {
public:
    void process(const std::shared_ptr<CBaseEvent>& event) override;
    bool matched(const std::shared_ptr<CBaseEvent>& event) override;
};

class CUpgradeWorker : public CWorker {
public:
    void process(const std::shared_ptr<CBaseEvent>& event) override;
    bool matched(const std::shared_ptr<CBaseEvent>& event) override;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum _tagAppEventType : int32_t {
    AppEventType_Image = 0,
    AppEventType_ParamInit = 1,
    AppEventType_Upgrade = 2,
    AppEventType_FrontLogo = 3,
    AppEventType_FrontFont = 4,
    AppEventType_RKImg = 6,
    AppEventType_RcvCard = 7,
};

class CBaseEvent;

// Told when an event it posted has been processed.
class CEventCreator {
public:
    virtual ~CEventCreator() = default;
    virtual void eventDone(const std::shared_ptr<CBaseEvent>& event) = 0;
};

class CBaseEvent {
public:
    CBaseEvent(_tagAppEventType type, CEventCreator* creator) : m_type(type), m_creator(creator) {}
    virtual ~CBaseEvent() = default;

    _tagAppEventType getType() const { return m_type; }
    CEventCreator* getCreator() const { return m_creator; }

protected:
    _tagAppEventType m_type;
    CEventCreator* m_creator;
};

class CImageEvent : public CBaseEvent {
public:
    explicit CImageEvent(CEventCreator* creator) : CBaseEvent(AppEventType_Image, creator) {}

    std::string m_text;
};

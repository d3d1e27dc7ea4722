// Preset slot and health-alert blocks of the Functions member.

#include <tinyxml2.h>

#include "device/CDeviceBase.h"
#include "device/CHealthSetting.h"
#include "device/CPresetsParam.h"
#include "storage/SenderPasswordText.h"
#include "storage/SettingsXmlParts.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CDeviceBase::WriteFunctionsPresetsParam(XMLDocument* doc, XMLElement* block)
{
    if (block == nullptr)
        return false;
    // Only the slot's configuration: the snapshots travel as preset files.
    for (int n = 0; n < CPresetsParam::kPresetCount; ++n) {
        if (!m_pPresetsParam->GetPresetValid(n))
            continue;
        const SPresetConfig config = m_pPresetsParam->GetPresetConfig(n);
        XMLElement* preset = AddSubNodeElement(doc, block, "Preset");
        AddSubNodeElement(doc, preset, "index", int32_t(n));
        AddSubNodeElement(doc, preset, "bColorMask", config.bColorMask);
        AddSubNodeElement(doc, preset, "bPositionMask", config.bPositionMask);
        AddSubNodeElement(doc, preset, "bVideoMask", config.bVideoMask);
        AddSubNodeElement(doc, preset, "bDynamicColorMask", config.bDynamicColorMask);
        AddSubNodeElement(doc, preset, "sName", config.sName);
    }
    return true;
}

void CDeviceBase::ReadFunctionsPresetsParam(const XMLElement* block)
{
    // Every read of the document starts from empty slots.
    m_pPresetsParam->SetDefault();
    if (block == nullptr)
        return;
    for (const XMLElement* preset = block->FirstChildElement("Preset"); preset != nullptr;
         preset = preset->NextSiblingElement("Preset")) {
        SPresetConfig config;
        config.bValid = GetElementNodeDataBool(preset, "Valid", true);
        config.bColorMask = GetElementNodeDataBool(preset, "bColorMask", false);
        config.bPositionMask = GetElementNodeDataBool(preset, "bPositionMask", false);
        config.bVideoMask = GetElementNodeDataBool(preset, "bVideoMask", false);
        config.bDynamicColorMask = GetElementNodeDataBool(preset, "bDynamicColorMask", false);
        config.sName = GetElementNodeDataString(preset, "sName", "");
        // The slot store ignores an index outside the slots.
        m_pPresetsParam->SetPresetConfig(GetElementNodeDataInt(preset, "index", 0), config);
    }
}

bool CDeviceBase::WriteFunctionsHealthSetting(XMLDocument* doc, XMLElement* block)
{
    if (block == nullptr)
        return false;
    SHealthSetting h;
    m_pHealthSetting->GetHealthSetting(h);

    AddSubNodeElement(doc, block, "bAlwaysDisplay", h.bAlwaysDisplay);
    AddSubNodeElement(doc, block, "bVideoInputAlert", h.bVideoInputAlert);
    AddSubNodeElement(doc, block, "bNetworkCable", h.bNetworkCable);

    // The temperature limit is stored as a whole number of degrees.
    XMLElement* temperature = AddSubNodeElement(doc, block, "sRcvTemperature");
    AddSubNodeElement(doc, temperature, "bRcvTemperature", h.sRcvTemperature.bRcvTemperature);
    AddSubNodeElement(doc, temperature, "iRcvTemperature", TruncatedInt32(h.sRcvTemperature.iRcvTemperature));

    XMLElement* humidity = AddSubNodeElement(doc, block, "sRcvHumidity");
    AddSubNodeElement(doc, humidity, "bRcvHumidity", h.sRcvHumidity.bRcvHumidity);
    AddSubNodeElement(doc, humidity, "iRcvHumidity", h.sRcvHumidity.iRcvHumidity);

    // The first two voltage alerts only.
    XMLElement* voltage = AddSubNodeElement(doc, block, "sRcvVoltage");
    AddSubNodeElement(doc, voltage, "bVoltage1", h.sRcvVoltage.range[0].bOn);
    AddSubNodeElement(doc, voltage, "dVoltage1Min", h.sRcvVoltage.range[0].dMin);
    AddSubNodeElement(doc, voltage, "dVoltage1Max", h.sRcvVoltage.range[0].dMax);
    AddSubNodeElement(doc, voltage, "bVoltage2", h.sRcvVoltage.range[1].bOn);
    AddSubNodeElement(doc, voltage, "dVoltage2Min", h.sRcvVoltage.range[1].dMin);
    AddSubNodeElement(doc, voltage, "dVoltage2Max", h.sRcvVoltage.range[1].dMax);

    XMLElement* psu = AddSubNodeElement(doc, block, "sPSU");
    AddSubNodeElement(doc, psu, "bPSU", h.sPSU.bPSU);

    AddSubNodeElement(doc, block, "bFan", h.bFan);
    AddSubNodeElement(doc, block, "bEmailNotify", h.bEmailNotify);
    AddSubNodeElement(doc, block, "bRecoveryNotify", h.bRecoveryNotify);

    XMLElement* sender = AddSubNodeElement(doc, block, "sSenderMail");
    AddSubNodeElement(doc, sender, "sSenderAddress", h.sSenderMail.sSenderAddress);
    AddSubNodeElement(doc, sender, "sSenderPassword", ProtectSenderPassword(h.sSenderMail.sSenderPassword));
    AddSubNodeElement(doc, sender, "sSenderSMTPServer", h.sSenderMail.sSenderSMTPServer);
    AddSubNodeElement(doc, sender, "bSenderSSLOn", h.sSenderMail.bSenderSSLOn);
    AddSubNodeElement(doc, sender, "iSenderPort", h.sSenderMail.iSenderPort);

    for (const SInputInfo& input : h.lInputSignals) {
        XMLElement* entry = AddSubNodeElement(doc, block, "lInputSignals");
        AddSignalKeyElements(doc, AddSubNodeElement(doc, entry, "sMask"), input.sMask);
        AddSubNodeElement(doc, entry, "bInputSelected", input.bInputSelected);
        AddSubNodeElement(doc, entry, "bExpectFormat", input.bExpectFormat);
        AddSubNodeElement(doc, entry, "iExpectWidth", input.iExpectWidth);
        AddSubNodeElement(doc, entry, "iExpectHeight", input.iExpectHeight);
        AddSubNodeElement(doc, entry, "dExpectFramerate", input.dExpectFramerate);
    }
    for (const SReceiverMail& mail : h.lReceiverMails) {
        XMLElement* entry = AddSubNodeElement(doc, block, "lReceiverMails");
        AddSubNodeElement(doc, entry, "sName", mail.sName);
        AddSubNodeElement(doc, entry, "sAddress", mail.sAddress);
    }
    // The copy held the password in clear.
    h.sSenderMail.sSenderPassword.assign(h.sSenderMail.sSenderPassword.size(), '\0');
    return true;
}

void CDeviceBase::ReadFunctionsHealthSetting(const XMLElement* block)
{
    if (block == nullptr)
        return;
    CHealthSetting& health = *m_pHealthSetting;
    health.SetBAlwaysDisplay(GetElementNodeDataBool(block, "bAlwaysDisplay", false));
    health.SetBInputAlert(GetElementNodeDataBool(block, "bVideoInputAlert", false));
    health.SetCableErrorRate(GetElementNodeDataBool(block, "bNetworkCable", false));

    if (const XMLElement* e = block->FirstChildElement("sRcvTemperature")) {
        SRcvTemperature temperature;
        temperature.bRcvTemperature = GetElementNodeDataBool(e, "bRcvTemperature", false);
        temperature.iRcvTemperature = GetElementNodeDataInt(e, "iRcvTemperature", 0);
        health.SetRcvTemperatureInfo(temperature);
    }
    if (const XMLElement* e = block->FirstChildElement("sRcvHumidity")) {
        SRcvHumidity humidity;
        humidity.bRcvHumidity = GetElementNodeDataBool(e, "bRcvHumidity", false);
        humidity.iRcvHumidity = GetElementNodeDataInt(e, "iRcvHumidity", 0);
        health.SetRcvHumidity(humidity);
    }
    if (const XMLElement* e = block->FirstChildElement("sRcvVoltage")) {
        // The third and fourth alerts are not stored: off, 5.0 to 12.0.
        SRcvVoltage voltage;
        voltage.range[0].bOn = GetElementNodeDataBool(e, "bVoltage1", false);
        voltage.range[0].dMin = GetElementNodeDataDouble(e, "dVoltage1Min", 0.0);
        voltage.range[0].dMax = GetElementNodeDataDouble(e, "dVoltage1Max", 0.0);
        voltage.range[1].bOn = GetElementNodeDataBool(e, "bVoltage2", false);
        voltage.range[1].dMin = GetElementNodeDataDouble(e, "dVoltage2Min", 0.0);
        voltage.range[1].dMax = GetElementNodeDataDouble(e, "dVoltage2Max", 0.0);
        for (int i = 2; i < 4; ++i)
            voltage.range[i] = SVoltageRange{false, 5.0, 12.0};
        health.SetVoltage(voltage);
    }
    if (const XMLElement* e = block->FirstChildElement("sPSU")) {
        SPSU psu;
        psu.bPSU = GetElementNodeDataBool(e, "bPSU", true);
        health.SetPSU(psu);
    }
    health.SetBFan(GetElementNodeDataBool(block, "bFan", false));
    health.SetBEmailNotify(GetElementNodeDataBool(block, "bEmailNotify", false));
    health.SetBRecoveryNotify(GetElementNodeDataBool(block, "bRecoveryNotify", false));

    if (const XMLElement* e = block->FirstChildElement("sSenderMail")) {
        SSenderMail mail;
        mail.sSenderAddress = GetElementNodeDataString(e, "sSenderAddress", "");
        mail.sSenderPassword = UnprotectSenderPassword(GetElementNodeDataString(e, "sSenderPassword", ""));
        mail.sSenderSMTPServer = GetElementNodeDataString(e, "sSenderSMTPServer", "");
        mail.bSenderSSLOn = GetElementNodeDataBool(e, "bSenderSSLOn", false);
        mail.iSenderPort = GetElementNodeDataInt(e, "iSenderPort", 0);
        health.SetSenderMail(mail);
        mail.sSenderPassword.assign(mail.sSenderPassword.size(), '\0');
    }

    for (const XMLElement* e = block->FirstChildElement("lInputSignals"); e != nullptr;
         e = e->NextSiblingElement("lInputSignals")) {
        SInputInfo input;
        input.sMask = ReadSignalKeyElements(e->FirstChildElement("sMask"));
        input.bInputSelected = GetElementNodeDataBool(e, "bInputSelected", false);
        input.bExpectFormat = GetElementNodeDataBool(e, "bExpectFormat", false);
        input.iExpectWidth = GetElementNodeDataInt(e, "iExpectWidth", 0);
        input.iExpectHeight = GetElementNodeDataInt(e, "iExpectHeight", 0);
        input.dExpectFramerate = GetElementNodeDataDouble(e, "dExpectFramerate", 0.0);
        health.SetInputSignalInfo(input);
    }
    std::vector<SReceiverMail> mails;
    for (const XMLElement* e = block->FirstChildElement("lReceiverMails"); e != nullptr;
         e = e->NextSiblingElement("lReceiverMails")) {
        SReceiverMail mail;
        mail.sName = GetElementNodeDataString(e, "sName", "");
        mail.sAddress = GetElementNodeDataString(e, "sAddress", "");
        mails.push_back(mail);
    }
    health.SetReceiverMails(mails);
}

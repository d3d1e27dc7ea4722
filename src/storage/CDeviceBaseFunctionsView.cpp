// Failover, dynamic-gamut colour-temperature and view blocks of the
// Functions member.

#include <tinyxml2.h>

#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "device/CFailover.h"
#include "device/CViewParam.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CDeviceBase::WriteFunctionsFailover(XMLDocument* doc, XMLElement* block)
{
    // The two names differ in case; both are the stored format.
    AddSubNodeElement(doc, block, "FailOverRole", int32_t(m_pFailover->GetFailOverRole()));
    AddSubNodeElement(doc, block, "FailoverBehavior", int32_t(m_pFailover->GetFailOverBehavior()));
    AddSubNodeElement(doc, block, "ForbiddenVSyncSwitch", m_pFailover->GetForbiddenVSyncSwitch());
    return block != nullptr;
}

void CDeviceBase::ReadFunctionsFailover(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pFailover->SetFailOverRole(GetElementNodeDataInt(block, "FailOverRole", 0));
    m_pFailover->SetFailOverBehavior(GetElementNodeDataInt(block, "FailoverBehavior", 0));
    m_pFailover->SetForbiddenVSyncSwitch(GetElementNodeDataBool(block, "ForbiddenVSyncSwitch", false));
}

bool CDeviceBase::WriteFunctionsDynaColorGamut(XMLDocument* doc, XMLElement* block)
{
    AddSubNodeElement(doc, block, "DynaColorTempAdjust", m_pDynaGamut->IsDynaColorTempAdjust());
    return block != nullptr;
}

void CDeviceBase::ReadFunctionsDynaColorGamut(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pDynaGamut->SetDynaColorTempAdjust(GetElementNodeDataBool(block, "DynaColorTempAdjust", false));
}

bool CDeviceBase::WriteFunctionsViewParam(XMLDocument* doc, XMLElement* block)
{
    if (block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "CanvasSelectItem", int32_t(m_pViewParam->GetCanvasSelectItem()));

    XMLElement* canvas = AddSubNodeElement(doc, block, "Canvas");
    AddSubNodeElement(doc, canvas, "width", m_pViewParam->GetCanvasSize().width);
    AddSubNodeElement(doc, canvas, "height", m_pViewParam->GetCanvasSize().height);

    // The background's text field is not stored.
    XMLElement* background = AddSubNodeElement(doc, block, "BackgroundInfo");
    AddSubNodeElement(doc, background, "bShow", m_pViewParam->GetBackgroundInfo().bShow);
    AddSubNodeElement(doc, background, "bExistFile", m_pViewParam->GetBackgroundInfo().bExistFile);
    AddSubNodeElement(doc, background, "dZoomRatio", m_pViewParam->GetBackgroundInfo().dZoomRatio);
    AddSubNodeElement(doc, background, "offsetX", m_pViewParam->GetBackgroundInfo().offsetX);
    AddSubNodeElement(doc, background, "offsetY", m_pViewParam->GetBackgroundInfo().offsetY);

    // The file has the spacing before the alpha. The record's unsigned
    // fields are stored as the signed values the format names.
    XMLElement* grid = AddSubNodeElement(doc, block, "GridData");
    AddSubNodeElement(doc, grid, "drawColorR", static_cast<int32_t>(m_pViewParam->GetGridInfo().drawColorR));
    AddSubNodeElement(doc, grid, "drawColorG", static_cast<int32_t>(m_pViewParam->GetGridInfo().drawColorG));
    AddSubNodeElement(doc, grid, "drawColorB", static_cast<int32_t>(m_pViewParam->GetGridInfo().drawColorB));
    AddSubNodeElement(doc, grid, "iSpacing", static_cast<int32_t>(m_pViewParam->GetGridInfo().iSpacing));
    AddSubNodeElement(doc, grid, "drawColorA", static_cast<int32_t>(m_pViewParam->GetGridInfo().drawColorA));

    AddSubNodeElement(doc, block, "HDREnable", m_pViewParam->GetHDREnable());
    AddSubNodeElement(doc, block, "CanvasEditEnable", m_pViewParam->GetCanvasEditEnable());
    AddSubNodeElement(doc, block, "bShowGroupName", m_pViewParam->GetShowGroupName());
    AddSubNodeElement(doc, block, "ViewScaling", m_pViewParam->GetViewScaling());
    AddSubNodeElement(doc, block, "ViewStartPosX", m_pViewParam->GetViewStartPos().x);
    AddSubNodeElement(doc, block, "ViewStartPosY", m_pViewParam->GetViewStartPos().y);
    return true;
}

void CDeviceBase::ReadFunctionsViewParam(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pViewParam->SetCanvasSelectItem(GetElementNodeDataInt(block, "CanvasSelectItem", 0));

    if (const XMLElement* canvas = block->FirstChildElement("Canvas")) {
        SSize size;
        size.width = GetElementNodeDataInt(canvas, "width", 0);
        size.height = GetElementNodeDataInt(canvas, "height", 0);
        m_pViewParam->SetCanvasSize(size);
    }
    if (const XMLElement* background = block->FirstChildElement("BackgroundInfo")) {
        SBackgroundData info;
        info.bShow = GetElementNodeDataBool(background, "bShow", false);
        info.bExistFile = GetElementNodeDataBool(background, "bExistFile", false);
        info.dZoomRatio = GetElementNodeDataDouble(background, "dZoomRatio", 0.0);
        info.offsetX = GetElementNodeDataInt(background, "offsetX", 0);
        info.offsetY = GetElementNodeDataInt(background, "offsetY", 0);
        m_pViewParam->SetBackgroundInfo(info);
    }
    if (const XMLElement* gridElement = block->FirstChildElement("GridData")) {
        SGridData grid;
        grid.drawColorR = static_cast<uint32_t>(GetElementNodeDataInt(gridElement, "drawColorR", 0));
        grid.drawColorG = static_cast<uint32_t>(GetElementNodeDataInt(gridElement, "drawColorG", 0));
        grid.drawColorB = static_cast<uint32_t>(GetElementNodeDataInt(gridElement, "drawColorB", 0));
        grid.iSpacing = static_cast<uint32_t>(GetElementNodeDataInt(gridElement, "iSpacing", 0));
        grid.drawColorA = static_cast<uint32_t>(GetElementNodeDataInt(gridElement, "drawColorA", 255));
        m_pViewParam->SetGridInfo(grid);
    }
    m_pViewParam->SetHDREnable(GetElementNodeDataBool(block, "HDREnable", false));
    m_pViewParam->SetCanvasEditEnable(GetElementNodeDataBool(block, "CanvasEditEnable", false));
    m_pViewParam->SetShowGroupName(GetElementNodeDataBool(block, "bShowGroupName", false));
    // The view keeps 0.5 for anything below 0.0001.
    m_pViewParam->SetViewScaling(GetElementNodeDataDouble(block, "ViewScaling", 0.0));
    SPoint start;
    start.x = GetElementNodeDataInt(block, "ViewStartPosX", 0);
    start.y = GetElementNodeDataInt(block, "ViewStartPosY", 0);
    m_pViewParam->SetViewStartPos(start);
}

/*
 * Times the chain of colour calculations that turns a card's temperature and cabinet parameter
 * into an FPGA coefficient block, 1000 cards per iteration. prepareModel must run first: it fills
 * the process-wide simulator helper and device model with the layer, drift table and colour space
 * for the run. Within a card each step takes results of earlier ones, from target and screen gamut
 * to coefficients, then brightness, index and block, so the calls can't be reordered freely.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchHome.h"
#include "calc/ColorSpaceTransForm.h"
#include "hardware/PreciseColorManagement.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

namespace {

constexpr int kCards = 1000;
constexpr uint32_t kParam = 0x00010101;

// The output group in use with one layer, a cabinet parameter with its
// temperature-drift table, and the dynamic colour space taken as set.
void prepareModel()
{
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    // The helper is shared by the whole process and this function can run more than once, so a
    // group is created just when there is none. Index 0 is valid from here on.
    if (helper.m_outputGroups.empty()) {
        helper.CreateOutputGroup();
    }
    helper.m_curOutputGroupIdx = 0;
    helper.m_outputGroups[0]->SetOGLayerInfoData(0, tagSOGLayerInfoData{});
    helper.m_outputGroups[0]->SetOGHDRMode(6);
    STemperatureDriftData d;
    d.RL = 200, d.RX = 0.68f, d.RY = 0.32f, d.GL = 650, d.GX = 0.265f, d.GY = 0.69f;
    d.BL = 50, d.BX = 0.15f, d.BY = 0.06f, d.WL = 900, d.WX = 0.3127f, d.WY = 0.329f;
    // All 101 entries are equal, so whichever one a temperature selects, the values are the same.
    // The key must match the param_id the benchmark sets.
    helper.getRcvCardSimulator()->SetCabinetScreenLxyList(kParam, std::vector<STemperatureDriftData>(101, d));
    SInputColorSpace dyna;
    dyna.bHDMInfoframe = false;
    CMiravoBase::getInstance()->getHelper()->getDeviceBase()->SetDynaColorSpace(dyna);
}

// Per card: target and EOTF range, screen gamut, coefficients, actual
// brightness, brightness index and the FPGA block.
void BM_CardColourChain1000(benchmark::State& state)
{
    static CBenchHome home;
    prepareModel();
    SCabinetParam param;
    param.param_id = kParam;
    param.color_space.selected_space = 1;
    std::vector<tagSRGBComplement> blocks(kCards);
    for (auto _ : state) {
        for (int card = 0; card < kCards; ++card) {
            CPreciseColorManagement pcm;
            // Temperatures run from 20 to 59 and repeat every 40 cards: card 45 gets 25.
            const float temperature = 20.0f + static_cast<float>(card % 40);
            tagSSenderTargetCordinate target{};
            uint8_t eotf = 0;
            pcm.confirmTargetCordinateAndGammaNew(1, temperature, param, 1, &target, &eotf);
            tagSSenderColorCordinate screen{};
            pcm.confirmScreenColorCordinateNew(1, temperature, param, &screen);
            float coef[9];
            // The one measured gamut fills both screen arguments, and its white luminance is
            // passed along with it.
            CColorSpaceTransForm().calcColorTransformCoef(&target, &screen, &screen, 0, 1, 0, coef, screen.white.l, 1);
            const uint32_t bright = pcm.confirmActualTargetBri(coef, &screen);
            uint8_t index = 0;
            pcm.confirmScreenBriListIndexNew(eotf, &index, bright);
            // The vector is reused across iterations, so each block is reset to keep the previous
            // pass out of it.
            blocks[card] = tagSRGBComplement{};
            pcm.TransFormRGBCoefComplementForFpga(&blocks[card], coef);
            benchmark::DoNotOptimize(index);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_CardColourChain1000)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// Register images of the output boards' Si5338 clock generator.

#include <cstdint>

constexpr int kSi5338RegisterCount = 350;
constexpr int kSi5338OutputCount = 4;

struct tagSSOutputClk {
    uint8_t enabled = 0;
    uint32_t frequency = 0;  // Hz
};

struct tagSInputClkProperty {
    uint32_t i1 = 0;
    uint32_t i2 = 0;
    uint32_t i3 = 0;
    uint32_t reserved = 0;
};

// Driver settings of one output.
struct tagSOutputClkProperty {
    uint32_t f1 = 0;  // driver format
    uint32_t f2 = 0;  // driver supply code
    uint32_t f3 = 0;  // driver trim
    uint32_t f4 = 0;  // power-down bits; non-zero: output off
    uint32_t f5 = 0;  // disable state
    uint32_t f6 = 0;  // R-divider input select
};

struct tagSClockProperty {
    uint32_t inputFrequency = 0;
    tagSSOutputClk outputs[kSi5338OutputCount];
    tagSInputClkProperty input;
    tagSOutputClkProperty properties[kSi5338OutputCount];
};

// Divider a + b / c; (0, 0, 1) means none.
struct tagSSOutputDivider {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 1;
};

struct tagSSMiddleClkAndDivider {
    uint8_t flag = 0;
    uint8_t inputDivider = 1;
    uint32_t pfd = 0;  // phase-detector frequency
    uint32_t vco = 0;
};

// One step of the common-multiple search of a first clock x and a second clock y.
struct tagSSCommomMult {
    uint8_t valid = 0;
    uint32_t lcm = 0;
    uint32_t vco = 0;
    uint32_t lOverY = 1;  // x / gcd
    uint32_t lOverX = 0;  // y / gcd
    uint32_t vcoOverL = 1;
};

// Register template that every image starts from.
extern const uint8_t (&Reg_Store)[kSi5338RegisterCount];

// Fills the image of a layout (0 or 1) for a pixel clock. A failed search
// leaves the template in the image and returns false.
bool GetSi5338Register(uint8_t* image, uint8_t layout, uint32_t pixelClock);

// The request of a layout for a pixel clock.
tagSClockProperty Si5338Request(uint8_t layout, uint32_t pixelClock);

bool CalOutputDividerAndSave(uint8_t* image, uint8_t layout, const tagSClockProperty* property);

uint8_t CalInputAndOutputDivider(uint32_t inputFrequency, const tagSSOutputClk* outputs,
                                 tagSSMiddleClkAndDivider* middle, tagSSOutputDivider* feedback,
                                 tagSSOutputDivider* dividers);

uint8_t CalAllClkDivider(uint32_t pfd, const tagSSOutputClk* outputs,
                         tagSSMiddleClkAndDivider* middle, tagSSOutputDivider* feedback,
                         tagSSOutputDivider* dividers);

tagSSCommomMult CalTwoClkMult(uint32_t x, uint8_t enabled, uint32_t y, bool allowAdjust,
                              bool* adjusted);

uint8_t HighSpeedClkCalDivider(uint32_t vco, int chosen, uint32_t chosenDivider, uint32_t pfd,
                               const tagSSOutputClk* outputs, tagSSOutputDivider* feedback,
                               tagSSOutputDivider* dividers);

void SaveInputDividerAndClkParamToBuff(uint8_t* image, const tagSClockProperty* property,
                                       const tagSSMiddleClkAndDivider* middle);
void ConfigInputClk(uint8_t* image, const tagSInputClkProperty* input, uint8_t inputDivider);
void ConfigOutputClk(uint8_t* image, int output, const tagSOutputClkProperty* property);
void SaveOutputDividerToBuff(uint8_t* image, const tagSClockProperty* property,
                             const tagSSOutputDivider* feedback,
                             const tagSSOutputDivider* dividers);
void SaveDividerToBuff(uint8_t* registers, const tagSSOutputDivider* divider);

// Single steps of the search.
uint8_t InputClkDivider(uint32_t inputFrequency, uint8_t* divider);
uint8_t GetLeastCommomMultiple(uint32_t x, uint32_t y, uint64_t* lcm, uint32_t* lOverY,
                               uint32_t* lOverX);
uint8_t CalFvcoAndDivider(uint64_t lcm, uint32_t* vco);
uint8_t HasHighSpeekClk(const tagSSOutputClk* outputs);
void CalClkFloatDivider(uint32_t vco, const tagSSOutputClk* outputs,
                        tagSSOutputDivider* dividers);
tagSSOutputDivider GetMinimalistScore(uint64_t numerator, uint64_t denominator);
uint8_t CalFraction(uint64_t numerator, uint64_t denominator, bool integerOnly,
                    tagSSOutputDivider* out);
int CalLeadingClkInterDivider(uint32_t clock, const uint32_t* frequencies, int n,
                              uint32_t* ratios);
uint8_t InputClkEqOutputClk(uint32_t inputFrequency, const tagSSOutputClk* outputs);

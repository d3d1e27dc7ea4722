#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The detect request's card data: plain little-endian fields written one
// after the other, nothing between them.

// Appends little-endian fields to a byte vector.
class CLeWriter {
public:
    explicit CLeWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void bytes(const std::vector<uint8_t>& b) { m_out.insert(m_out.end(), b.begin(), b.end()); }

private:
    std::vector<uint8_t>& m_out;
};

class CSubFrame07Base {
public:
    static constexpr uint32_t kTag = 0x97835743;
    explicit CSubFrame07Base(uint8_t detectType) : m_detectType(detectType) {}
    virtual ~CSubFrame07Base() = default;
    // Tag and detect type, then the subclass's fields.
    void write(CLeWriter& w) const
    {
        w.u32(m_tag);
        w.u8(m_detectType);
        writeFields(w);
    }

protected:
    virtual void writeFields(CLeWriter&) const {}

private:
    uint32_t m_tag = kTag;
    uint8_t m_detectType;
};

class CSubFrame0708 : public CSubFrame07Base {
public:
    CSubFrame0708() : CSubFrame07Base(0x08) {}

protected:
    void writeFields(CLeWriter& w) const override
    {
        w.u8(m_a);
        w.u8(m_b);
    }

private:
    uint8_t m_a = 0;
    uint8_t m_b = 0;
};

class CSubFrame0709 : public CSubFrame07Base {
public:
    explicit CSubFrame0709(uint8_t subCmd) : CSubFrame07Base(0x09), m_subCmd(subCmd) {}

protected:
    void writeFields(CLeWriter& w) const override
    {
        w.u8(m_subCmd);
        w.u8(0);
    }

private:
    uint8_t m_subCmd;
};

class CSubFrame070a : public CSubFrame07Base {
public:
    CSubFrame070a() : CSubFrame07Base(0x0A) {}

protected:
    void writeFields(CLeWriter& w) const override
    {
        w.u8(1);
        w.u32(0);
    }
};

// The layout of 0x0B, 0x0E and 0x0F: u8, u32 0, u8 0.
class CSubFrame07Gamut : public CSubFrame07Base {
public:
    CSubFrame07Gamut(uint8_t detectType, uint8_t first) : CSubFrame07Base(detectType), m_first(first) {}

protected:
    void writeFields(CLeWriter& w) const override
    {
        w.u8(m_first);
        w.u32(0);
        w.u8(0);
    }

private:
    uint8_t m_first;
};

class CSubFrame070b : public CSubFrame07Gamut {
public:
    explicit CSubFrame070b(uint8_t subCmd) : CSubFrame07Gamut(0x0B, subCmd) {}
};

class CSubFrame070d : public CSubFrame07Base {
public:
    CSubFrame070d() : CSubFrame07Base(0x0D) {}
};

class CSubFrame070e : public CSubFrame07Gamut {
public:
    CSubFrame070e() : CSubFrame07Gamut(0x0E, 0) {}
};

class CSubFrame070f : public CSubFrame07Gamut {
public:
    explicit CSubFrame070f(uint8_t subCmd) : CSubFrame07Gamut(0x0F, subCmd) {}
};

class CFrame07 {
public:
    static constexpr size_t kMaxRawBytes = 128;

    // The sub-frame of a detect type (with the sub-command where the type
    // takes one); null for a type without one.
    static std::shared_ptr<CSubFrame07Base> subFrameFor(int detectType, int subCmd);

    // Writes the card data into out and returns the bytes written.
    int serialze(std::vector<uint8_t>& out) const;

    uint8_t frameType = 0x07;
    uint16_t second = 0;
    uint16_t third = 0xFFFF;
    uint8_t fourth = 0xFF;
    uint8_t fifth = 0x01;
    uint8_t sixth = 0x00;
    std::vector<uint8_t> raw;
    std::shared_ptr<CSubFrame07Base> subFrame;
    uint32_t trailer = 0;
};

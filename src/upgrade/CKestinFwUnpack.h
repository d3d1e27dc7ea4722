#pragma once

// Reader of uploaded firmware packages.
class CKestinFwUnpack {
public:
    CKestinFwUnpack() = default;
    virtual ~CKestinFwUnpack() = default;
    CKestinFwUnpack(const CKestinFwUnpack&) = delete;
    CKestinFwUnpack& operator=(const CKestinFwUnpack&) = delete;
};

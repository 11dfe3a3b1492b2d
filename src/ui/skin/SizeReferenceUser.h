#pragma once

#include "ui/skin/SizeReference.h"

namespace Korvel::UI
{
// Mixin for what sizes itself from the editor's size reference. The reference is not owned: the editor
// builds it before, and destroys it after, everything that points at it.
class SizeReferenceUser
{
public:
    explicit SizeReferenceUser(SizeReference* reference = nullptr) : sizeReference(reference) {}
    virtual ~SizeReferenceUser() = default;

    void setSizeReference(SizeReference* reference) { sizeReference = reference; }
    SizeReference* getSizeReference() const { return sizeReference; }

protected:
    SizeReference* sizeReference = nullptr;
};
} // namespace Korvel::UI

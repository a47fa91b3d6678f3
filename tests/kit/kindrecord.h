// A kind's default record changed through its record struct, as the engine
// tests build the records they run:
//
//   RunKind(id, Edit<R>([](auto& r) { r.field = v; r.other = w; }))
//   RunKind(id, Set(&R::field, v))
//   Rec r = KindRecord(id, edit);  RunEffect(r.get());  As<R>(r).field
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "descriptor.h"
#include "executor.h"
#include "picture.h"
#include "record.h"

namespace testkit {

struct FreeRec {
    void operator()(EffectRecord* r) const { FreeRecord(r); }
};
using Rec = std::unique_ptr<EffectRecord, FreeRec>;

// Whether the record has the layout of the record struct R: its size, or at
// least R's head for the picture kinds, whose picture follows the head.
template <class R>
bool HasLayoutOf(const EffectRecord& r) {
    const auto size = static_cast<size_t>(r.size < 0 ? 0 : r.size);
    return IsPictureKind(r.effectId) ? size >= sizeof(R) : size == sizeof(R);
}

// A change of a record made through its kind's record struct, so that a
// test names fields and never word indices: a field that moves moves the
// test with it, and one that goes away no longer compiles.
class RecordEdit {
public:
    RecordEdit() = default;
    template <class R, class F>
    static RecordEdit Through(F f) {
        RecordEdit e;
        e.apply_ = [f](EffectRecord& r) {
            if (!HasLayoutOf<R>(r)) {
                ADD_FAILURE() << "a record of kind " << r.effectId << " and " << r.size
                              << " bytes is edited as a record struct of " << sizeof(R) << " bytes";
                return;
            }
            f(RecordAs<R>(r));
        };
        return e;
    }
    // This change, then the other one.
    RecordEdit Then(RecordEdit next) const {
        if (!apply_) return next;
        if (!next.apply_) return *this;
        RecordEdit e;
        e.apply_ = [first = apply_, second = next.apply_](EffectRecord& r) {
            first(r);
            second(r);
        };
        return e;
    }
    void Apply(EffectRecord& r) const {
        if (apply_) apply_(r);
    }

private:
    std::function<void(EffectRecord&)> apply_;
};

// Edit<BlurRecord>([](auto& r) { r.passes = 2; }): f is called with the
// record as an R&.
template <class R, class F>
RecordEdit Edit(F f) {
    return RecordEdit::Through<R>(std::move(f));
}

// One field set: Set(&GammaRecord::gammaPercent, 170), or one of a shared
// part: Set(&ColorizeRecord::color, &Rgb::red, 300).
template <class R>
RecordEdit Set(int32_t R::*field, int32_t value) {
    return Edit<R>([field, value](R& r) { r.*field = value; });
}
template <class R, class Part>
RecordEdit Set(Part R::*part, int32_t Part::*field, int32_t value) {
    return Edit<R>([part, field, value](R& r) { (r.*part).*field = value; });
}

// The kind's default record for the current canvas, changed by edit.
inline Rec KindRecord(int32_t effectId, const RecordEdit& edit = {}) {
    Rec r(NewDefaultRecord(effectId));
    if (r) edit.Apply(*r);
    return r;
}

// Runs the kind's default record, changed by edit, through the executor.
inline void RunKind(int32_t effectId, const RecordEdit& edit = {}) {
    Rec r = KindRecord(effectId, edit);
    RunEffect(r.get());
}

// The record as its record struct R, to set or read fields by name.
template <class R>
R& As(EffectRecord& r) {
    if (!HasLayoutOf<R>(r)) {
        ADD_FAILURE() << "a record of kind " << r.effectId << " and " << r.size
                      << " bytes is read as a record struct of " << sizeof(R) << " bytes";
        static R unrelated{};
        return unrelated;
    }
    return RecordAs<R>(r);
}
template <class R>
R& As(const Rec& r) {
    return As<R>(*r);
}

// One field of some kind's record struct, for tables whose rows set and read
// different fields of different kinds: RecordField(&TiltRecord::yOffset).To(41)
// is the change, RecordField(...).In(r) the field of a record.
class RecordField {
public:
    template <class R>
    RecordField(int32_t R::*member)
        : to_([member](int32_t v) { return Set(member, v); }),
          in_([member](EffectRecord& r) { return As<R>(r).*member; }) {}
    RecordEdit To(int32_t value) const { return to_(value); }
    int32_t In(const Rec& r) const { return in_(*r); }

private:
    std::function<RecordEdit(int32_t)> to_;
    std::function<int32_t(EffectRecord&)> in_;
};

}  // namespace testkit

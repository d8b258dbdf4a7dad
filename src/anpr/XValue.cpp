/*
 * Holds one value whose type is described by a TypeDescriptor: the object is built either inside
 * the storage_ buffer itself (inline_storage) or on the heap, with only its pointer copied into
 * storage_. Construction from text, copying and assignment all work through the descriptor's
 * placement, clone and destructor hooks. clean() destroys whatever is held before a different
 * value is stored, and resets descriptor_ and the buffer. to_int and to_bool match the stored type
 * against the built-in arithmetic types and convert from it.
 */
#include "anpr/XValue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// Any nonzero value becomes true. A floating value becomes an integer by truncation toward zero
// and saturates at the limits, for example 7.9 gives 7, -7.9 gives -7, and 1e20 gives INT_MAX.
template <typename To, typename From>
To convert_number(From value)
{
    if constexpr (std::is_same_v<To, bool>) {
        return value != 0;
    } else if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        // Truncation toward zero; values outside the target range saturate instead of being
        // undefined, NaN gives 0.
        if (std::isnan(value))
            return 0;
        if (value >= static_cast<From>(std::numeric_limits<To>::max()))
            return std::numeric_limits<To>::max();
        if (value <= static_cast<From>(std::numeric_limits<To>::min()))
            return std::numeric_limits<To>::min();
        return static_cast<To>(value);
    } else {
        return static_cast<To>(value);
    }
}

// The match is on the exact type, so a stored long converts only through the long branch and never
// through the int branch.
template <typename To, typename From>
bool try_cast(const void *object, const std::type_info &type, To &result)
{
    if (type != typeid(From))
        return false;
    result = convert_number<To>(*static_cast<const From *>(object));
    return true;
}

template <typename To>
To native_cast(const void *object, const std::type_info &type)
{
    To result{};
    // The built-in types are tried in turn, and the first whose typeid equals the stored type does
    // the conversion.
    if (try_cast<To, bool>(object, type, result) || try_cast<To, short>(object, type, result)
        || try_cast<To, unsigned short>(object, type, result) || try_cast<To, int>(object, type, result)
        || try_cast<To, unsigned int>(object, type, result) || try_cast<To, long>(object, type, result)
        || try_cast<To, unsigned long>(object, type, result) || try_cast<To, float>(object, type, result)
        || try_cast<To, double>(object, type, result) || try_cast<To, long double>(object, type, result)
        || try_cast<To, char>(object, type, result) || try_cast<To, unsigned char>(object, type, result)
        || try_cast<To, signed char>(object, type, result))
        return result;
    // Any stored type that is not one of these built-in types, a std::string for example, ends up
    // here.
    throw std::bad_cast();
}

} // namespace

template <>
int NativeCaster<int>::cast(const void *object, const std::type_info &type)
{
    return native_cast<int>(object, type);
}

template <>
bool NativeCaster<bool>::cast(const void *object, const std::type_info &type)
{
    return native_cast<bool>(object, type);
}

XValue::XValue(const std::string &text, const TypeDescriptor *descriptor)
{
    std::istringstream in(text);
    unserialize_from_stream(in, descriptor);
}

XValue::XValue(const XValue &other)
{
    if (other.descriptor_)
        assign_raw(other.descriptor_, other.object());
}

XValue &XValue::operator=(const XValue &other)
{
    assign(other);
    return *this;
}

XValue::~XValue()
{
    clean();
}

void *XValue::object()
{
    if (!descriptor_)
        return nullptr;
    if (descriptor_->inline_storage)
        return storage_;
    void *pointer;
    // A heap value's pointer is kept as bytes in storage_, so it is read back with memcpy rather
    // than through a cast of the buffer.
    std::memcpy(&pointer, storage_, sizeof pointer);
    return pointer;
}

const void *XValue::object() const
{
    return const_cast<XValue *>(this)->object();
}

void XValue::unserialize_from_stream(std::istream &in, const TypeDescriptor *descriptor)
{
    // The old value is destroyed first. With a null descriptor the value stays empty.
    clean();
    if (!descriptor)
        return;
    void *target;
    if (descriptor->inline_storage) {
        descriptor->type_descriptor_new_placement(storage_);
        target = storage_;
    } else {
        target = descriptor->type_descriptor_new();
        std::memcpy(storage_, &target, sizeof target);
    }
    // descriptor_ is set before parsing, so the object now belongs to this value and a later
    // clean() destroys it.
    descriptor_ = descriptor;
    descriptor->type_descriptor_unserialize(in, target);
}

void XValue::serialize_to_stream(std::ostream &out) const
{
    if (descriptor_)
        descriptor_->type_descriptor_serialize(object(), out);
}

void XValue::assign(const XValue &other)
{
    if (this == &other)
        return;
    if (!other.descriptor_) {
        clean();
        return;
    }
    assign_raw(other.descriptor_, other.object());
}

void XValue::assign_raw(const TypeDescriptor *descriptor, const void *source)
{
    // Assigning a value its own object would otherwise destroy the source before copying it.
    if (descriptor_ && object() == source)
        return;
    if (descriptor_ && !descriptor_->inline_storage && !descriptor->inline_storage
        && descriptor_->size == descriptor->size) {
        // Same-sized heap objects: rebuild in the existing block.
        void *block = object();
        descriptor_->type_descriptor_destructor(block);
        // While the block holds no live object, descriptor_ is null, so clean() cannot destroy
        // that object a second time.
        descriptor_ = nullptr;
        descriptor->type_descriptor_clone_placement(block, source);
        descriptor_ = descriptor;
        return;
    }
    clean();
    if (descriptor->inline_storage) {
        descriptor->type_descriptor_clone_placement(storage_, source);
    } else {
        void *copy = descriptor->type_descriptor_clone(source);
        std::memcpy(storage_, &copy, sizeof copy);
    }
    descriptor_ = descriptor;
}

void XValue::clean()
{
    if (!descriptor_)
        return;
    if (descriptor_->inline_storage)
        descriptor_->type_descriptor_destructor(storage_);
    else
        descriptor_->type_descriptor_delete(object());
    descriptor_ = nullptr;
    // The buffer is zeroed so that no stale pointer bytes remain.
    std::memset(storage_, 0, sizeof storage_);
}

bool XValue::equals(const std::string &text) const
{
    if (holds<std::string>())
        return ref<std::string>() == text;
    // A value that holds no string equals only the empty text. An absent or numeric
    // "force_country_format" therefore never equals "it".
    return text.empty();
}

bool XValue::equals(const char *text) const
{
    return equals(std::string(text ? text : ""));
}

int XValue::to_int() const
{
    // A value with no arithmetic type reads as 0, so a stored double of 7.9 gives 7 and a stored
    // string gives 0.
    if (!is_arithmetic())
        return 0;
    return NativeCaster<int>::cast(object(), *descriptor_->type);
}

bool XValue::to_bool() const
{
    if (!is_arithmetic())
        return false;
    return NativeCaster<bool>::cast(object(), *descriptor_->type);
}

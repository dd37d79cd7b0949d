#include "Quendle/Widgets/Base/WidgetHelpers.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QXmlStreamWriter>

#include <cmath>

QStringList cCodeTable::Labels() const
{
    QStringList labels;
    labels.reserve(size());
    for (const auto& row : *this)
        labels.append(row.first);
    return labels;
}

QStringList cCodeTable::Codes() const
{
    QStringList codes;
    codes.reserve(size());
    for (const auto& row : *this)
        codes.append(row.second);
    return codes;
}

QString cCodeTable::CodeAt(int index) const
{
    if (index >= 0 && index < size())
        return at(index).second;
    ZU_ERR("Index %d outside a table of %d codes", index, int(size()));
    return QString();
}

QString cCodeTable::CodeOf(const cComboProperty* combo) const
{
    return CodeAt(combo ? combo->Index() : -1);
}

QString cCodeTable::CodeOf(const cLazyCombo* combo) const
{
    return CodeAt(combo ? combo->Index() : -1);
}

int cCodeTable::IndexOfCode(const QString& code) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i).second == code)
            return i;
    }
    return -1;
}

void cCodeTable::SetCombo(const QString& code, cComboProperty* combo) const
{
    if (combo)
        combo->setIntValue(qMax(0, IndexOfCode(code)), false);
}

void cCodeTable::SetCombo(const QString& code, cLazyCombo* combo) const
{
    if (combo)
        combo->setIntValue(qMax(0, IndexOfCode(code)), false);
}

QString CodeAt(const QList<QString>& codes, int index)
{
    if (index >= 0 && index < codes.size())
        return codes.at(index);
    ZU_ERR("Index %d outside a list of %d codes", index, int(codes.size()));
    return QString();
}

namespace
{
/// The plain decimals a layout is made of ("0.05", "-12", "1.5"): an optional minus, a whole part
/// without leading zeros, an optional point with digits after it, 15 digits at most. Their digits
/// and the power of ten are exact doubles, so one division rounds as a full parse does, and Qt
/// turns that double into a float as below. False for any other text, which Qt reads.
bool ReadPlainDecimal(const QStringRef& text, float& value)
{
    constexpr int kMaxDigits = 15;
    static constexpr double kPowersOfTen[kMaxDigits + 1]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const QChar* at = text.unicode();
    const QChar* const end = at + text.size();
    const bool negative = at != end && *at == QLatin1Char('-');
    if (negative)
        ++at;
    const QChar* const whole = at;
    qint64 digits = 0;
    int count = 0;
    // Past 15 digits the text is Qt's, before the sum could grow beyond its type.
    const auto readDigits = [&] {
        for (; at != end && at->unicode() >= '0' && at->unicode() <= '9'; ++at) {
            if (++count > kMaxDigits)
                return false;
            digits = digits * 10 + (at->unicode() - '0');
        }
        return true;
    };
    if (!readDigits())
        return false;
    const int wholeCount = count;
    if (wholeCount == 0 || (wholeCount > 1 && *whole == QLatin1Char('0')))
        return false;
    int fraction = 0;
    if (at != end && *at == QLatin1Char('.')) {
        ++at;
        if (!readDigits())
            return false;
        fraction = count - wholeCount;
        if (fraction == 0)
            return false;
    }
    if (at != end)
        return false;
    const double exact = double(digits) / kPowersOfTen[fraction];
    value = float(negative ? -exact : exact);
    return true;
}
/// A plain whole number as layouts write them: an optional minus and one to nine digits, the first
/// not a 0 unless it is the only one. False for any other text, which Qt reads.
bool ReadPlainWhole(const QStringRef& text, int& value)
{
    const QChar* at = text.unicode();
    const QChar* const end = at + text.size();
    const bool negative = at != end && *at == QLatin1Char('-');
    if (negative)
        ++at;
    const int count = int(end - at);
    if (count == 0 || count > 9 || (count > 1 && *at == QLatin1Char('0')))
        return false;
    int digits = 0;
    for (; at != end; ++at) {
        const ushort unit = at->unicode();
        if (unit < '0' || unit > '9')
            return false;
        digits = digits * 10 + (unit - '0');
    }
    value = negative ? -digits : digits;
    return true;
}
} // namespace

float ReadFiniteFloat(const QStringRef& text, bool* nonFinite)
{
    float plain = 0.0f;
    if (ReadPlainDecimal(text, plain))
        return plain;
    bool ok = false;
    const float value = text.toFloat(&ok);
    // Beyond float range reads as infinite, with the conversion reported failed; "nan", "inf"
    // and such would place a view nowhere.
    if (!std::isfinite(value)) {
        if (nonFinite)
            *nonFinite = true;
        return 0.0f;
    }
    return ok ? value : 0.0f;
}

int ReadInt(const QStringRef& text, bool* ok)
{
    int value = 0;
    if (ReadPlainWhole(text, value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return text.toInt(ok, 10);
}

QString ReadBoundedText(const QStringRef& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text.toString();
    const int length = text.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
    return text.left(length).toString();
}

cConfigBase& ImageHost(const cConfigBase& configuration)
{
    return const_cast<cConfigBase&>(configuration);
}

sChannelAddress sChannelAddress::Of(cLazyCombo& type, cLazyInt& number, cLazyCombo& destType, cLazyInt& destNumber)
{
    auto declared = [](auto& property) { return property ? &property : nullptr; };
    return { declared(type), declared(number), declared(destType), declared(destNumber) };
}

bool sChannelAddress::Load(
    const QStringRef& name, const QStringRef& value, const cCodeTable& types, const cCodeTable& destTypes) const
{
    auto number = [&value](cLazyInt* property) {
        if (property)
            property->SetIntValue(ReadInt(value));
    };
    if (name == WidgetXml::kChannelType)
        types.SetCombo(value.toString(), mType);
    else if (name == WidgetXml::kChannelNumber)
        number(mNumber);
    else if (name == WidgetXml::kDestChannelType)
        destTypes.SetCombo(value.toString(), mDestType);
    else if (name == WidgetXml::kDestChannelNumber)
        number(mDestNumber);
    else
        return false;
    return true;
}

void sChannelAddress::Write(QXmlStreamWriter& writer, const cCodeTable& types, const cCodeTable& destTypes) const
{
    auto combo = [&writer](QLatin1String name, const cCodeTable& table, const cLazyCombo* property) {
        if (property)
            writer.writeAttribute(name, table.CodeOf(property));
    };
    auto number = [&writer](QLatin1String name, const cLazyInt* property) {
        if (property)
            writer.writeAttribute(name, QString::number(property->IntValue()));
    };
    combo(WidgetXml::kChannelType, types, mType);
    number(WidgetXml::kChannelNumber, mNumber);
    combo(WidgetXml::kDestChannelType, destTypes, mDestType);
    number(WidgetXml::kDestChannelNumber, mDestNumber);
}

QString sChannelAddress::CountedFromZero(const cLazyInt* number)
{
    // Held to its range as it is read; counted wide all the same, as -1 of the lowest int overflows.
    return number ? QString::number(qint64(number->IntValue()) - 1) : QString();
}

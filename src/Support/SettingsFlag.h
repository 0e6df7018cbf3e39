#pragma once

#include <QVariant>

#include <optional>

// An INI file keeps no types: a value written as a bool comes back from another run as text.
// A flag is a bool, or the exact text "true" or "false"; anything else is none.
inline std::optional<bool> settingsFlag(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

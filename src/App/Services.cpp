#include "App/Services.h"

#include "Model/Preferences.h"
#include "Platform/DbusPowerProfile.h"
#include "Platform/SoundOutput.h"
#include "Support/SheetVisibility.h"
#include "Support/SoundBoard.h"

#include <QPointer>
#include <QSettings>

Services::Services()
    : m_preferences(std::make_unique<Preferences>(
          std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                      QStringLiteral("Hollyquill"), QStringLiteral("Hollyquill"))))
{
    SoundBoard::Board &board = SoundBoard::shared();
    board.setOutput(SoundOutput::audioDevice());
    board.setSoundsOn([preferences = QPointer<Preferences>(m_preferences.get())] {
        return preferences && preferences->sounds();
    });
}

Services::~Services()
{
    SoundBoard::Board &board = SoundBoard::shared();
    board.setSoundsOn(nullptr);
    board.setOutput(nullptr);
}

Preferences &Services::preferences()
{
    return *m_preferences;
}

PowerProfile &Services::powerProfile()
{
    if (!m_powerProfile)
        m_powerProfile = std::make_unique<DbusPowerProfile>();
    return *m_powerProfile;
}

SheetVisibility &Services::sheetVisibility()
{
    if (!m_sheetVisibility)
        m_sheetVisibility = std::make_unique<SheetVisibility>(powerProfile());
    return *m_sheetVisibility;
}

#include "qt/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace
{

// Qt's translation says "Отменить действие" and "Повторить действие" in the text box's menu, and
// keeps the Latin "OK"; the program's menu reads as the system's own edit controls do.
class TOwnTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *Context, const char *Source, const char *Disambiguation,
                      int N) const override
    {
        Q_UNUSED(Disambiguation);
        Q_UNUSED(N);
        const QLatin1StringView C(Context), S(Source);
        if (C == QLatin1StringView("QWidgetTextControl")) {
            if (S == QLatin1StringView("&Undo"))
                return QStringLiteral("&Отменить");
            if (S == QLatin1StringView("&Redo"))
                return QStringLiteral("&Повторить");
        }
        if (C == QLatin1StringView("QPlatformTheme") && S == QLatin1StringView("OK"))
            return QStringLiteral("ОК");
        return QString();
    }
};

} // namespace

void TranslateToolkit(QCoreApplication &App)
{
    auto *Qt = new QTranslator(&App);
    if (!Qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(Qt);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new TOwnTexts(&App));
}

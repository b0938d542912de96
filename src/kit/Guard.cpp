/*
 * Catches QvError, then other standard exceptions, then anything else, showing the error's text or
 * a fixed message; an empty handler counts as finished.
 */
#include "kit/Guard.h"

#include "utils/MessageBoxes.h"
#include "utils/QvError.h"

#include <QString>
#include <exception>

bool RunGuarded(const std::function<void()>& handler) {
    try {
        if (handler)
            handler();
        return true;
    } catch (const QvError& e) {
        ShowError(e.text());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Erro desconhecido."));
    }
    return false;
}

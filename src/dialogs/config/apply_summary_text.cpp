/*
 * Turns the result of APPLY into text for the user and gives config page names in the user's
 * language. ApplySummaryText adds a line each for the sections sent, the section refused, the
 * values not applied and the restart with its reconnect address, in that order, and falls back to
 * a nothing-changed line. Section numbers and the engine's English page and field names are mapped
 * to translated text here; anything without a mapping is shown as it comes.
 */
#include "dialogs/config/apply_summary_text.h"

#include <QStringList>

#include "core/globals.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

namespace {

// A field label without its colon ("Server :" -> "Server").
QString Bare(const QString& label) {
    // Chops trailing spaces and ASCII or full-width colons one by one, in any mix, until another
    // character is last.
    QString text = label;
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QChar(':') ||
                               text.back() == QChar(0xFF1A))) {  // the full-width colon
        text.chop(1);
    }
    return text;
}

// A section number with no case here is shown as its digits, so 9 becomes "9".
QString SectionName(int section) {
    switch (section) {
        case 2:
            return Text(msg::sheet::kNetworkAddresses);
        case 4:
            return Text(msg::sheet::kDnsServer);
        case 7:
            return Text(msg::sheet::kWebPortSection);
        case 5:
            return PageTitleText(cfg::ConfigPage::Mail);
        case 6:
            return PageTitleText(cfg::ConfigPage::Ftp);
        case 3:
            return PageTitleText(cfg::ConfigPage::Account);
        case 14:
            return PageTitleText(cfg::ConfigPage::Alarm);
        case 12:
            return PageTitleText(cfg::ConfigPage::Peripheral);
        default:
            return QString::number(section);
    }
}

// The engine names a refused value by its page and its English label.
QString RefusedName(const cfg::RefusedField& refused) {
    // A field matches an English label exactly or as that label followed by a space. The
    // translated label, stripped of its colon, replaces only the English part and the rest is
    // kept, so "User 2" becomes the translated user label plus " 2". The first match wins.
    const QString page = QString::fromStdString(refused.page);
    QString field = QString::fromStdString(refused.field);
    const struct {
        const char* english;
        std::uint32_t label;
    } labels[] = {
        {"Server", msg::sheet::kServer},
        {"Mail from", msg::sheet::kMailFrom},
        {"User", msg::sheet::kUser},
        {"Password", msg::sheet::kPassword},
        {"UserName", msg::sheet::kUserName},
        {"Directory", msg::sheet::kDirectory},
        {"E-mail address", msg::sheet::kAlarmAddresses},
        {"Account", msg::sheet::kAccount},
    };
    for (const auto& l : labels) {
        const QString english = QString::fromLatin1(l.english);
        if (field == english || field.startsWith(english + QChar(' '))) {
            field = Bare(Text(l.label)) + field.mid(english.size());
            break;
        }
    }
    // The page is compared, trimmed, with the titles of Mail, FTP, Account and Peripheral only;
    // any other page keeps the engine's text.
    QString pageText = page;
    for (const cfg::ConfigPage p : {cfg::ConfigPage::Mail, cfg::ConfigPage::Ftp,
                                    cfg::ConfigPage::Account, cfg::ConfigPage::Peripheral}) {
        if (QString::fromLatin1(cfg::PageTitle(p).data(),
                                static_cast<int>(cfg::PageTitle(p).size()))
                .trimmed() == page.trimmed()) {
            pageText = PageTitleText(p);
        }
    }
    return pageText + QStringLiteral(" - ") + field;
}

}  // namespace

// Ftp and Retr leave the switch and use cfg::PageTitle read as Latin-1, as would any page value
// with no case here.
QString PageTitleText(cfg::ConfigPage page) {
    switch (page) {
        case cfg::ConfigPage::Network:
            return Text(msg::sheet::kNetwork);
        case cfg::ConfigPage::Mail:
            return Text(msg::sheet::kMail);
        case cfg::ConfigPage::FilePath:
            return Text(msg::sheet::kFilePath);
        case cfg::ConfigPage::Account:
            return Text(msg::sheet::kAccount);
        case cfg::ConfigPage::ToolBox:
            return Text(msg::sheet::kToolBox);
        case cfg::ConfigPage::Peripheral:
            return Text(msg::sheet::kPeripheral);
        case cfg::ConfigPage::OnlineUser:
            return Text(msg::sheet::kOnlineUser);
        case cfg::ConfigPage::Alarm:
            return Text(msg::sheet::kAlarm);
        case cfg::ConfigPage::Ftp:
        case cfg::ConfigPage::Retr:
            break;  // the same in every language
    }
    const std::string_view title = cfg::PageTitle(page);
    return QString::fromLatin1(title.data(), static_cast<int>(title.size()));
}

// Lines are joined with newlines; a section list within a line is joined with ", ".
QString ApplySummaryText(const cfg::ApplySummary& summary) {
    QStringList lines;
    const auto& report = summary.report;
    if (!report.sent.empty()) {
        QStringList names;
        for (const int section : report.sent) {
            names << SectionName(section);
        }
        lines << TextWith(msg::sheet::kSent, names.join(QStringLiteral(", ")));
    }
    if (report.refused) {
        lines << TextWith(msg::sheet::kRefused, SectionName(*report.refused));
    }
    if (!summary.notApplied.empty()) {
        QStringList names;
        for (const cfg::RefusedField& refused : summary.notApplied) {
            names << RefusedName(refused);
        }
        lines << TextWith(msg::sheet::kNotApplied, names.join(QStringLiteral(", ")));
    }
    if (report.rebootSent) {
        lines << Text(msg::sheet::kRestarting);
        if (summary.newAddress || summary.newPort) {
            // Used only when a restart was sent. With only a new port, the current server name is
            // used as the address, and ":port" is added whenever a port is given.
            QString where =
                QString::fromStdString(summary.newAddress.value_or(g_Globals.serverName.Get()));
            if (summary.newPort) {
                where += QStringLiteral(":%1").arg(*summary.newPort);
            }
            lines << TextWith(msg::sheet::kReconnectTo, where);
        }
    }
    if (lines.isEmpty()) {
        lines << Text(msg::sheet::kNothingChanged);
    }
    return lines.join(QChar('\n'));
}

}  // namespace travik::dialogs::config

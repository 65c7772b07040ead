// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack [ORDNER | ARCHIV]: the window. --help and --version answer on
// stdout without a screen; without one the window says so and ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "ordnerpack/version.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/text/translate.h"
#include "platform/ui/display_check.h"
#include "platform/ui/language.h"
#include "platform/ui/user_dialogs.h"
#include "window/application_identity.h"
#include "window/form1.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kHelpText = ordnerpack::TrNoop(
    // TRANSLATORS: the window program's answer to --help; options and program names stay as
    // they are, the upper-case words are the operands.
    "Aufruf: ordnerpack [OPTION] [ORDNER | ARCHIV]\n"
    "\n"
    "Packt die Dateien eines Ordners in eine .dat-Archivdatei und entpackt sie wieder,\n"
    "in einem Fenster.\n"
    "\n"
    "  ORDNER         öffnet das Fenster mit ORDNER als dem Ordner, der gepackt wird.\n"
    "  ARCHIV         entpackt die Archivdatei ARCHIV; das Fenster fragt nach dem Zielordner.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help     zeigt diese Hilfe an und endet.\n"
    "  -V, --version  zeigt Version und Lizenz an und endet.\n"
    "\n"
    "Ohne Bildschirm arbeitet die Befehlszeile: ordnerpack-cli --help\n");

constexpr const char* kNoScreenText = ordnerpack::TrNoop(
    // TRANSLATORS: said when the window cannot open; program names and --help stay.
    "ordnerpack: Es wurde kein Bildschirm gefunden, auf dem sich das Fenster öffnen lässt.\n"
    "Ohne Bildschirm arbeitet die Befehlszeile: ordnerpack-cli --help\n");

constexpr const char* kPluginMissingText = ordnerpack::TrNoop(
    // TRANSLATORS: said when a display server answers but Qt cannot use it; %1 is "Wayland"
    // or "X11", %2 the Debian package that is missing, such as qt6-wayland.
    "ordnerpack: Ein %1-Bildschirm ist da, aber das Fenster kann sich darauf nicht öffnen: "
    "Das Paket %2 fehlt (apt install %2).\n"
    "Ohne Bildschirm arbeitet die Befehlszeile: ordnerpack-cli --help\n");

// Qt's own options, which QApplication takes out of the command line before
// the program sees it, each with one or two dashes; the X11 platform's own
// ones too, since which platform Qt takes is not known yet.
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowtitle",
                                               "qwindowicon",
                                               "session",
                                               "style",
                                               "stylesheet",
                                               "geometry",
                                               "title",
                                               "icon",
                                               "display",
                                               "name",
                                               "visual"};
constexpr const char* kQtFlags[] = {"reverse", "testability", "widgetcount", "qdevel",
                                    "qdebug",  "nograb",      "dograb"};
constexpr const char* kQtOptionsWithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};

// Writes `text` to stdout; a failed write (a full disk, a closed pipe) is a
// failure with a message, not a silent success.
int Answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs(ordnerpack::Tr("ordnerpack: Die Ausgabe lässt sich nicht schreiben.\n"), stderr);
    return kFailed;
  }
  return 0;
}

[[noreturn]] void NoScreen() {
  std::fputs(ordnerpack::Tr(kNoScreenText), stderr);
  std::fflush(stderr);
  std::_Exit(kFailed);
}

[[noreturn]] void PluginMissing(const ordnerpack::ScreenFinding& finding) {
  const std::string text =
      ordnerpack::Format(ordnerpack::Tr(kPluginMissingText), {finding.display, finding.package});
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(kFailed);
}

// The command line as QApplication leaves it: without Qt's own options.
QStringList WithoutQtOptions(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QString name = argument;
    if (i == 0 || !name.startsWith(QLatin1Char('-'))) {
      kept << argument;
      continue;
    }
    name.remove(0, name.startsWith(QStringLiteral("--")) ? 2 : 1);
    const auto is = [&name](const char* option) { return name == QLatin1String(option); };
    const auto starts = [&name](const char* option) {
      return name.startsWith(QLatin1String(option));
    };
    if (std::any_of(std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue), is)) {
      ++i;  // and its value
    } else if (!std::any_of(std::begin(kQtFlags), std::end(kQtFlags), is) &&
               !std::any_of(std::begin(kQtOptionsWithEquals), std::end(kQtOptionsWithEquals),
                            starts)) {
      kept << argument;
    }
  }
  return kept;
}

// A wrong call: the unknown option and the short usage, status 2.
int UsageError(const QCommandLineParser& parser) {
  const QString name = parser.unknownOptionNames().value(0);
  const QString shown = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
  std::fprintf(stderr, "ordnerpack: %s\n%s",
               // TRANSLATORS: %1 is the option as given, such as -x or --packen.
               ordnerpack::QTr("Unbekannte Option »%1«.").arg(shown).toLocal8Bit().constData(),
               ordnerpack::Tr(
                   // TRANSLATORS: the short usage after a wrong call; only the upper-case operands
                   // are words.
                   "Aufruf: ordnerpack [OPTION] [ORDNER | ARCHIV]; mehr mit ordnerpack --help\n"));
  return kUsage;
}

// While Qt starts, its fatal messages mean that no screen could be used:
// they end the program with the program's own message instead of a core dump, and
// its lines about the failed connection are not shown. Anything else Qt says
// meanwhile is passed on once it has started.
std::vector<std::pair<QtMsgType, QString>>* g_held = nullptr;
QtMessageHandler g_previous_handler = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) NoScreen();
  if (g_held != nullptr) {
    g_held->emplace_back(type, QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
  }
}

void ReleaseStartupMessages() {
  qInstallMessageHandler(g_previous_handler);
  for (const auto& [type, text] : *g_held) {
    const QMessageLogContext context;
    if (g_previous_handler != nullptr) {
      g_previous_handler(type, context, text);
    } else {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
  }
  delete g_held;
  g_held = nullptr;
}

void AddOptions(QCommandLineParser& parser) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                      // TRANSLATORS: description of the option --help.
                                      ordnerpack::QTr("zeigt diese Hilfe an")));
  parser.addOption(QCommandLineOption({QStringLiteral("V"), QStringLiteral("version")},
                                      // TRANSLATORS: description of the option --version.
                                      ordnerpack::QTr("zeigt Version und Lizenz an")));
  parser.addPositionalArgument(
      QStringLiteral("ORDNER|ARCHIV"),
      // TRANSLATORS: description of the operand FOLDER|ARCHIVE.
      ordnerpack::QTr("der Ordner zum Packen oder das Archiv zum Entpacken"));
}

}  // namespace

int main(int argc, char** argv) {
  ordnerpack::TakeClosedStandardDescriptors();
  ordnerpack::UseUserLanguage();
  std::vector<std::string> arguments(argv, argv + argc);
  QStringList qt_arguments;
  for (const auto& argument : arguments) qt_arguments << QString::fromLocal8Bit(argument.c_str());

  // The call first, then --help and --version: none of them needs a screen.
  // Qt's own options (-platform, -style) are left to Qt.
  QCommandLineParser early;
  AddOptions(early);
  if (!early.parse(WithoutQtOptions(qt_arguments))) return UsageError(early);
  if (early.isSet(QStringLiteral("help"))) return Answer(ordnerpack::Tr(kHelpText));
  if (early.isSet(QStringLiteral("version"))) {
    return Answer(std::string("ordnerpack ") + ordnerpack::kVersion + "\n" +
                  ordnerpack::kCopyrightLine + ordnerpack::Tr(ordnerpack::kLicenceText));
  }

  const ordnerpack::ScreenFinding screen = ordnerpack::FindScreen(arguments);
  if (screen.state == ordnerpack::ScreenFinding::State::kNone) NoScreen();
  if (screen.state == ordnerpack::ScreenFinding::State::kPluginMissing) PluginMissing(screen);
  ordnerpack::InstallStopSignals();

  g_held = new std::vector<std::pair<QtMsgType, QString>>();
  g_previous_handler = qInstallMessageHandler(HoldStartupMessage);
  QApplication app(argc, argv);
  ReleaseStartupMessages();
  // Qt has set every category from the environment; the messages' one again
  // as the program takes it.
  ordnerpack::UseUserLanguage();

  QCommandLineParser parser;
  AddOptions(parser);
  if (!parser.parse(QApplication::arguments())) return UsageError(parser);

  ordnerpack::SetApplicationIdentity();
  ordnerpack::InstallQtTranslation();

  ordnerpack::Form1 form;
  form.show();
  const QStringList paths = parser.positionalArguments();
  QTimer::singleShot(0, &form, [&form, paths] { form.OpenArguments(paths); });
  const int status = QApplication::exec();
  // A stop signal ended the window: end with that signal's own status.
  ordnerpack::RaiseStopSignalAgain();
  return status;
}

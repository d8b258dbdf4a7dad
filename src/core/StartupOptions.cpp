/*
 * Takes the data directory and config file from the environment, then lets command-line options
 * override them, and passes every other argument through in order. apply() then hands the results
 * to FSUtils and AppConfig.
 */
#include "core/StartupOptions.h"

#include "core/AppConfig.h"
#include "core/FSUtils.h"

StartupOptions StartupOptions::parse(const QStringList &arguments)
{
    StartupOptions options;
    options.dataDir = qEnvironmentVariable("MOTORINA_DATA_DIR");
    options.configFile = qEnvironmentVariable("MOTORINA_CONFIG");
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString *target = nullptr;
        QString name = arg;
        QString value;
        bool inlineValue = false;
        // Only these options may carry =value. "--config=a=b" splits at the first '=' into
        // "--config" and "a=b", while "--configx=1" matches neither name and stays in remaining.
        if (arg.startsWith("--data-dir") || arg.startsWith("--config")) {
            const int eq = arg.indexOf('=');
            if (eq > 0) {
                name = arg.left(eq);
                value = arg.mid(eq + 1);
                inlineValue = true;
            }
        }
        if (name == "--data-dir")
            target = &options.dataDir;
        else if (name == "--config")
            target = &options.configFile;
        if (!target) {
            options.remaining.append(arg);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("Manca il valore dell'opzione %1").arg(name);
                return options;
            }
            // The next argument is taken whatever it is, so "--config --data-dir" sets the config
            // file to "--data-dir".
            value = arguments.at(++i);
        }
        *target = value;
    }
    return options;
}

void StartupOptions::apply() const
{
    FSUtils::setDocumentsDirectoryOverride(dataDir);
    AppConfig::load(configFile);
}

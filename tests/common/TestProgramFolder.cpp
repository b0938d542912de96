/*
 * Gives each test a written program folder and points QUORVEL_HOME at it while the object lives.
 * The destructor restores or removes the variable as it found it, and environment() hands the
 * folder to child processes.
 */
#include "common/TestProgramFolder.h"

TestProgramFolder::TestProgramFolder(const QString& database) {
    folder_.writeStandard(database);
    hadPreviousHome_ = qEnvironmentVariableIsSet("QUORVEL_HOME");
    previousHome_ = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", folder_.path().toUtf8());
}

TestProgramFolder::~TestProgramFolder() {
    if (hadPreviousHome_)
        qputenv("QUORVEL_HOME", previousHome_);
    else
        qunsetenv("QUORVEL_HOME");
}

QProcessEnvironment TestProgramFolder::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), folder_.path());
    return environment;
}

// The modes of quorvane-extract. Each mode is a plain function over its arguments and two output devices,
// so main() only picks one and tests call them directly. Add a mode: write its function and add a row to
// extractModes().
#pragma once

#include <QIODevice>
#include <QStringList>
#include <QVector>

struct ExtractMode {
    QString option;    // e.g. "--dump"; empty for a mode chosen by its arguments alone
    int argumentCount; // arguments after the option
    QString usage;     // one line
    QString purpose;   // what it does, for --help
    int (*run)(const QStringList& arguments, QIODevice& out, QIODevice& err);
};

const QVector<ExtractMode>& extractModes();

// Picks the mode for the command line (without the program name) and runs it; a command line that fits
// no mode prints the usage line on err and gives 2. Exit codes: 0 done, 1 partly done, 2 nothing done.
// --help prints the usage with every mode and the exit codes on out, --version the version; both give 0.
int runExtract(const QStringList& arguments, QIODevice& out, QIODevice& err);

// --dump BACKUP: a .ipd file or a folder of single-database files; one JSON object per node on out, in
// the order the reader hands them over, then {"summary": {...}}. 0 when read whole; 1 when the backup is
// damaged (the records before the damage are dumped, and one line on err says where and how many) or the
// output could not be written; 2 (one line on err, nothing on out) when it cannot be opened or is no
// backup.
int printHelp(const QStringList& arguments, QIODevice& out, QIODevice& err);
int printVersion(const QStringList& arguments, QIODevice& out, QIODevice& err);

int dumpBackup(const QStringList& arguments, QIODevice& out, QIODevice& err);

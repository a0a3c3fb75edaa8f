// The trend's CSV log: one row per sample (its time in ISO 8601 with milliseconds and the zone's
// offset, then the temperature and module temperature in °C and the resistance as the window shows
// it, as numbers, empty where not read), in the same CSV as the production log. Each row is flushed
// as it is written, so the file is whole up to the last sample whatever happens to the program.
#pragma once

#include "trend_model.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace tvk58::trend {

class TrendCsv {
  public:
    static const QStringList& Header();
    // The row of a sample, with its time in the zone in force at that time.
    static QByteArray Row(const Sample& sample);

    // Starts the file anew with its byte-order mark and header. error says why not.
    bool Open(const QString& path, QString* error);
    bool Write(const Sample& sample, QString* error);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }
    QString Path() const { return m_file.fileName(); }

  private:
    bool put(const QByteArray& bytes, QString* error);

    QFile m_file;
};

} // namespace tvk58::trend

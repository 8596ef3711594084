// Form_Stats.h - the statistics window: the counters of a built script's measuring pass and the
// memory use of its loaded interpreter, as six text boxes and a chart. F5 reads them again from the
// same built file. A refresh that fails keeps the last figures and says that they are old, and why.
#pragma once

#include "EngineRunner.h"

#include <QPointer>
#include <QWidget>

class LocalRun;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QValueAxis;

class Form_Stats : public QWidget {
    Q_OBJECT
public:
    // Opens on `builtFile` and computes its figures (once the engine is free).
    Form_Stats(LocalRun *engine, const QString &builtFile, QWidget *parent = nullptr);

    QString fileName() const { return m_fileName; }

    // Reads the figures from the engine; they are shown when they arrive.
    void ComputeStatistics();
    // Writes the figures into the text boxes and the chart.
    void ShowStatistics();

    // False while the last refresh failed or has not ended; refreshNote() then says why.
    bool isRefreshed() const { return m_refreshed; }
    QString refreshNote() const;

    const ScriptParameters &parameters() const { return m_parameters; }
    const vtxhost::MemoryStatistics &statistics() const { return m_statistics; }

signals:
    // A refresh has ended, with figures (true) or without.
    void statisticsComputed(bool ok);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void computed(const EngineResult &result);
    void setNote(const QString &text);

    QPointer<LocalRun> m_engine;
    QString m_fileName;
    bool m_refreshed = false;
    bool m_everComputed = false;
    ScriptParameters m_parameters{};
    vtxhost::MemoryStatistics m_statistics;

    QWidget *CoolBar1;
    QLineEdit *txtConstants;
    QLineEdit *txtIdentifiers;
    QLineEdit *txtTokens;
    QLineEdit *txtKeywords;
    QLineEdit *txtLines;
    QLineEdit *txtTotalMemUse;
    QLabel *lblRefresh;
    QChartView *MSChart1;
    QChart *m_chart;
    QValueAxis *m_valueAxis;
    QBarSet *m_rows[4];
};

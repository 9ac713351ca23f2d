#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QSharedPointer>
#include <QString>
#include <QUndoCommand>
#include <QtGlobal>

#include "document/undostate.h"
#include "document/vtlimagetypes.h"

// One undo step between two states of a document. Pushing it onto an undo stack runs redo once, which
// is skipped because the new state is already in place. Steps with the same text and a mergeable
// option collapse while each follows the previous within the merge window.
template <typename State> class BaseCommand : public QUndoCommand {
public:
  // Longest pause between two steps that still merge.
  static constexpr qint64 mergeWindowMs = 700;

  BaseCommand(UndoState<State> *target, const QSharedPointer<State> &newState,
              const QSharedPointer<State> &oldState, const QString &text, PushOption option, qint64 timestamp)
      : m_text(text), m_option(option), m_timestamp(timestamp), m_target(target), m_newState(newState),
        m_oldState(oldState) {
    setText(text);
  }

  void undo() override { m_target->pushState(m_oldState, QString(), NO_UNDO); }

  void redo() override {
    if (m_skipFirstRedo != 0) {
      m_skipFirstRedo = 0;
      return;
    }
    m_target->pushState(m_newState, QString(), NO_UNDO);
  }

  // The first four bytes of the MD5 digest of the text, big-endian.
  int id() const override {
    const QByteArray digest = QCryptographicHash::hash(m_text.toUtf8(), QCryptographicHash::Md5);
    const auto byte = [&digest](int i) { return static_cast<quint32>(static_cast<quint8>(digest[i])); };
    return static_cast<int>((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3));
  }

  bool mergeWith(const QUndoCommand *other) override {
    const auto *next = dynamic_cast<const BaseCommand<State> *>(other);
    if (next == nullptr || m_option == NEW_STEP || next->m_option == NEW_STEP)
      return false;
    if (next->m_timestamp - m_timestamp > mergeWindowMs)
      return false;
    m_timestamp = next->m_timestamp;
    m_newState = next->m_newState;
    return true;
  }

  PushOption option() const { return m_option; }
  qint64 timestamp() const { return m_timestamp; }
  QSharedPointer<State> newState() const { return m_newState; }
  QSharedPointer<State> oldState() const { return m_oldState; }

private:
  QString m_text;
  int m_skipFirstRedo = 1;
  PushOption m_option;
  qint64 m_timestamp;
  UndoState<State> *m_target;
  QSharedPointer<State> m_newState;
  QSharedPointer<State> m_oldState;
};

#pragma once
//! Proposes a date format for a target column from the source sample and
//! offers the list of formats for the field-map grid.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/FieldTypes.h"
#include "engine/parsing/DateFormatParser.h"

namespace velmora {

//! The base matcher is disabled: it proposes nothing and offers the parser's
//! choices when it has a parser. It does not own the parser.
class TDateFormatMatcher {
 public:
  explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : Parser_(parser) {}
  virtual ~TDateFormatMatcher() = default;

  virtual TDateFormatParser* GetParser() const { return Parser_; }
  //! The parser's DetectColumnFormat for column i of the sample.
  virtual std::string ProposeFormat(std::size_t column, const TSampleRows& sample);
  virtual bool IsEnabled() const { return false; }
  virtual bool IsDateColumn(const std::string& name) const { return false; }

  //! The proposed format of a target column, or empty unless the matcher is
  //! enabled, the column is a date column and there is a parser.
  std::string MatchFormat(const std::string& name, std::size_t column, const TSampleRows& sample);
  //! The parser's FormatChoices, or an empty list without a parser.
  std::vector<std::string> GetFormatChoices() const;

 private:
  TDateFormatParser* Parser_;
};

//! The matcher of a target table: enabled, with the table's date parser, and
//! a column is a date column when its type is a date or time type. The table
//! structure is reached through two callbacks so that this layer does not
//! depend on its class; neither is owned and both must outlive the matcher.
class TTableDateFormatMatcher : public TDateFormatMatcher {
 public:
  //! Field type of a column by name; std::nullopt when the table has no such column.
  using TColumnTypeLookup = std::function<std::optional<TFieldType>(const std::string& name)>;
  TTableDateFormatMatcher(std::function<TDateFormatParser*()> parser, TColumnTypeLookup columnType)
      : ParserOf_(std::move(parser)), ColumnType_(std::move(columnType)) {}

  TDateFormatParser* GetParser() const override { return ParserOf_ ? ParserOf_() : nullptr; }
  bool IsEnabled() const override { return true; }
  //! True for ftDate, ftTime, ftDateTime, ftTimeStamp and ftTimeStampOffset.
  bool IsDateColumn(const std::string& name) const override;

 private:
  std::function<TDateFormatParser*()> ParserOf_;
  TColumnTypeLookup ColumnType_;
};

}  // namespace velmora

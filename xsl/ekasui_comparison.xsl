<?xml version="1.0" encoding="UTF-8"?>
<!-- The comparison of the database's non-standard kilometres with an EKASUI
     package as an HTML table: one row per reported kilometre, the database's
     side (z_) beside the package's (e_); a side without start and end metres
     is missing. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <html>
      <head>
        <title>Сравнение БД ЗЕМТ-7 с БПД ЕКАСУИ</title>
        <style type="text/css">
          body { font-family: Arial, sans-serif; font-size: 10pt; }
          table { border-collapse: collapse; }
          th, td { border: 1px solid #808080; padding: 2px 6px; }
          th { background: #e0e0e0; }
          td.number { text-align: right; }
        </style>
      </head>
      <body>
        <h3>Сравнение БД ЗЕМТ-7 с БПД ЕКАСУИ: нестандартные километры</h3>
        <table>
          <tr>
            <th rowspan="2">Направление-путь</th>
            <th rowspan="2">Км</th>
            <th colspan="3">БД ЗЕМТ-7</th>
            <th colspan="3">БПД ЕКАСУИ</th>
            <th rowspan="2">Расхождение</th>
          </tr>
          <tr>
            <th>Начало, м</th>
            <th>Конец, м</th>
            <th>Длина, м</th>
            <th>Начало, м</th>
            <th>Конец, м</th>
            <th>Длина, м</th>
          </tr>
          <xsl:apply-templates select="result/kms/napr/km"/>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="km">
    <tr>
      <td><xsl:value-of select="../@napr"/></td>
      <td class="number"><xsl:value-of select="@km"/></td>
      <td class="number"><xsl:value-of select="@z_start_m"/></td>
      <td class="number"><xsl:value-of select="@z_end_m"/></td>
      <td class="number"><xsl:value-of select="@z_len"/></td>
      <td class="number"><xsl:value-of select="@e_start_m"/></td>
      <td class="number"><xsl:value-of select="@e_end_m"/></td>
      <td class="number"><xsl:value-of select="@e_len"/></td>
      <td>
        <xsl:choose>
          <xsl:when test="@z_start_m = '' and @z_end_m = ''">Только в БПД ЕКАСУИ</xsl:when>
          <xsl:when test="@e_start_m = '' and @e_end_m = ''">Только в БД ЗЕМТ-7</xsl:when>
          <xsl:otherwise>Различаются</xsl:otherwise>
        </xsl:choose>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>

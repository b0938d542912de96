/* The lot station's command sheet (frmLoteCxUnit, F7): the scanner's command barcodes with the
   default prefix QV*. Template ASCII, accents as XML character references. */

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP)
VALUES (951, 'Folha de comandos do leitor', 'ComandosLeitor.fr3', '<?xml version="1.0" encoding="UTF-8"?>
<!-- Command sheet of the lot station: Code 128 codes that the scanner reads as the window keys
     when [Estacao] Comandos=S, with the default prefix QV* (a station with another
     PrefixoComando needs its own copy). ASCII only (accents as character references). -->
<report name="Folha de comandos do leitor">
  <settings paper="A4" orientation="portrait" margins="10"/>
  <page name="Page1">
    <band type="reportTitle" name="Comandos" height="242">
      <text name="mmTitulo" x="0" y="0" width="190" height="9" size="16" bold="true">Comandos do leitor - esta&#231;&#227;o de lotes</text>
      <text name="mmInstrucao" x="0" y="10" width="190" height="6" size="10">Leia o c&#243;digo com o leitor, com o cursor em qualquer campo da janela do lote.</text>
      <text name="mmCmd0" x="0" y="28" width="95" height="12" size="14" bold="true">Novo lote (F3)</text>
      <barcode name="bcCmd0" x="100" y="22" width="90" height="26" type="code128">QV*NOVO</barcode>
      <text name="mmCmd1" x="0" y="64" width="95" height="12" size="14" bold="true">Gravar o lote (F4)</text>
      <barcode name="bcCmd1" x="100" y="58" width="90" height="26" type="code128">QV*GRAVAR</barcode>
      <text name="mmCmd2" x="0" y="100" width="95" height="12" size="14" bold="true">Exibir resumo (F6)</text>
      <barcode name="bcCmd2" x="100" y="94" width="90" height="26" type="code128">QV*RESUMO</barcode>
      <text name="mmCmd3" x="0" y="136" width="95" height="12" size="14" bold="true">Imprimir (F7)</text>
      <barcode name="bcCmd3" x="100" y="130" width="90" height="26" type="code128">QV*IMPRIMIR</barcode>
      <text name="mmCmd4" x="0" y="172" width="95" height="12" size="14" bold="true">Excluir a &#250;ltima caixa aceita (ler duas vezes)</text>
      <barcode name="bcCmd4" x="100" y="166" width="90" height="26" type="code128">QV*EXCLUIR</barcode>
      <text name="mmCmd5" x="0" y="208" width="95" height="12" size="14" bold="true">Fechar (F8)</text>
      <barcode name="bcCmd5" x="100" y="202" width="90" height="26" type="code128">QV*FECHAR</barcode>
    </band>
  </page>
</report>
', 'frmLoteCxUnit', 0, '2024-05-06 07:08:09', NULL, 5, NULL);

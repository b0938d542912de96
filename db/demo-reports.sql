/* Report templates of the demo site for the lot screen (frmLoteCxUnit): the base template
   "RelatorioBase2.fr3" (company header, page numbers), the lot with its boxes (standard), the
   size summary as a product x size table, and the boxes in an order chosen on the sort page
   with its stored orders. Each ARQUIVO_RP is the file of the same name in
   resources/reports/demo/ (a test checks they agree); templates are ASCII, accents written
   as XML character references. */

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP)
VALUES (901, 'Modelo base', 'RelatorioBase2.fr3', '<?xml version="1.0" encoding="UTF-8"?>
<!-- Base template of the demo site (NOMEARQUIVO_RP "RelatorioBase2.fr3"): company header and
     page numbers. Templates that name it in "inherits" add their bands to its page.
     ASCII only (accents as character references): it travels inside db/demo-reports.sql. -->
<report name="RelatorioBase2">
  <settings paper="A4" orientation="portrait" margins="10"/>
  <page name="Page1">
    <band type="pageHeader" name="CabecalhoBase" height="16">
      <text name="mmEmpresa" x="0" y="0" width="130" height="6" size="12" bold="true">[NOME_EMPRESA]</text>
      <text name="mmCodigos" x="130" y="0" width="60" height="5" size="8" align="right">Empresa [COD_EMPRESA] - relat&#243;rio [CODIGO_RELATORIO]</text>
      <text name="mmTituloBase" x="0" y="7" width="190" height="6" size="11">[TITULO_RELATORIO]</text>
      <line name="lnCabecalho" x="0" y="14" width="190" height="0" lineWidth="0.4"/>
    </band>
    <band type="pageFooter" name="RodapeBase" height="7">
      <line name="lnRodape" x="0" y="0" width="190" height="0"/>
      <text name="mmImpresso" x="0" y="1" width="100" height="5" size="8">Impresso em [FormatDateTime(''dd/mm/yyyy hh:nn'', Now)]</text>
      <text name="mmPagina" x="110" y="1" width="80" height="5" size="8" align="right">P&#225;gina [Page#] de [TotalPages#]</text>
    </band>
  </page>
</report>
', 'RelatorioBase', 0, '2024-05-06 07:08:09', NULL, 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP)
VALUES (902, 'Lote de caixas', 'LoteCxUnit-lista.fr3', '<?xml version="1.0" encoding="UTF-8"?>
<!-- Demo: the lot and its boxes (standard template of frmLoteCxUnit), on the base template.
     ASCII only (accents as character references): it travels inside db/demo-reports.sql. -->
<report name="Lote de caixas unit&#225;rias" inherits="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="24">
      <text name="mmLote" x="0" y="1" width="90" height="7" size="13" bold="true">Lote [FormatFloat(''000000'', frxDBDataset1."ID_CL")]</text>
      <text name="mmData" x="0" y="9" width="90" height="5">Data: [FormatDateTime(''dd/mm/yyyy hh:nn'', frxDBDataset1."DATA_CL")]</text>
      <text name="mmDescricao" x="0" y="14" width="120" height="5" autoStretch="true">[frxDBDataset1."DESCRICAO_CL"]</text>
      <barcode name="bcLote" x="125" y="1" width="65" height="18" type="code128">[frxDBDataset1."ID_CL"]</barcode>
    </band>
    <band type="dataHeader" name="CabecalhoCaixas" dataBand="DetailData1" height="6" repeatOnNewPage="true">
      <rect name="rcCabecalho" x="0" y="0" width="190" height="6" fill="#dddddd"/>
      <text name="hCaixa" x="1" y="0.5" width="30" height="5" bold="true">Caixa</text>
      <text name="hProduto" x="31" y="0.5" width="70" height="5" bold="true">Produto</text>
      <text name="hPadron" x="101" y="0.5" width="35" height="5" bold="true">Padroniza&#231;&#227;o</text>
      <text name="hMarca" x="136" y="0.5" width="38" height="5" bold="true">Marca</text>
      <text name="hTam" x="174" y="0.5" width="15" height="5" bold="true" align="right">Tam.</text>
    </band>
    <band type="detailData" name="DetailData1" dataset="frxLoteCxUnitItens" height="5">
      <text name="mmCaixa" x="1" y="0" width="30" height="5">[frxLoteCxUnitItens."CODIGO_CXUNIT_LI"]</text>
      <text name="mmProduto" x="31" y="0" width="70" height="5" wordWrap="false">[frxLoteCxUnitItens."PROD"] [Trim(frxLoteCxUnitItens."DESC_PROD")]</text>
      <text name="mmPadron" x="101" y="0" width="35" height="5" wordWrap="false">[frxLoteCxUnitItens."DESC_PADRON"]</text>
      <text name="mmMarca" x="136" y="0" width="38" height="5" wordWrap="false">[frxLoteCxUnitItens."DESC_MARCA"]</text>
      <text name="mmTam" x="174" y="0" width="15" height="5" align="right">[frxLoteCxUnitItens."TAM"]</text>
    </band>
    <band type="dataFooter" name="TotalCaixas" dataBand="DetailData1" height="9">
      <line name="lnTotal" x="0" y="1" width="190" height="0"/>
      <text name="mmTotal" x="0" y="2" width="190" height="6" bold="true">Total do lote: [COUNT(DetailData1)] caixa(s)</text>
    </band>
  </page>
</report>
', 'frmLoteCxUnit', 1, '2024-05-06 07:08:09', NULL, 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP)
VALUES (903, 'Resumo por tamanho', 'LoteCxUnit-resumo.fr3', '<?xml version="1.0" encoding="UTF-8"?>
<!-- Demo: the lot''s size summary as a product x size table (frxResEtiq with its nested
     frxResEtiqGrade), on the base template. Sizes 33 to 44 have a column each; the detail rows
     are only summed, one table row per product, variant and brand.
     ASCII only (accents as character references): it travels inside db/demo-reports.sql. -->
<report name="Resumo por tamanho" inherits="RelatorioBase2.fr3">
  <page name="Page1">
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="8">
      <text name="mmLote" x="0" y="1" width="190" height="6" bold="true">Resumo do lote [FormatFloat(''000000'', frxDBDataset1."ID_CL")] - [frxDBDataset1."DESCRICAO_CL"]</text>
    </band>
    <band type="dataHeader" name="CabecalhoGrade" dataBand="MasterGrade" height="6" repeatOnNewPage="true">
      <rect name="rcCab" x="0" y="0" width="190" height="6" fill="#dddddd"/>
      <text name="hProd" x="1" y="0.5" width="48" height="5" bold="true" size="8">Produto</text>
      <text name="hPadron" x="49" y="0.5" width="22" height="5" bold="true" size="8">Padroniz.</text>
      <text name="hMarca" x="71" y="0.5" width="20" height="5" bold="true" size="8">Marca</text>
      <text name="h33" x="91" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">33</text>
      <text name="h34" x="98.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">34</text>
      <text name="h35" x="106" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">35</text>
      <text name="h36" x="113.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">36</text>
      <text name="h37" x="121" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">37</text>
      <text name="h38" x="128.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">38</text>
      <text name="h39" x="136" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">39</text>
      <text name="h40" x="143.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">40</text>
      <text name="h41" x="151" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">41</text>
      <text name="h42" x="158.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">42</text>
      <text name="h43" x="166" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">43</text>
      <text name="h44" x="173.5" y="0.5" width="7.5" height="5" bold="true" size="8" align="right">44</text>
      <text name="hTotal" x="181" y="0.5" width="9" height="5" bold="true" size="8" align="right">Tot.</text>
    </band>
    <band type="masterData" name="MasterGrade" dataset="frxResEtiq" height="0"/>
    <band type="detailData" name="DetailGrade" dataset="frxResEtiqGrade" master="MasterGrade" height="0"/>
    <band type="dataFooter" name="LinhaGrade" dataBand="DetailGrade" height="5">
      <text name="mmProd" x="1" y="0" width="48" height="5" size="8" wordWrap="false">[frxResEtiq."PROD"] [Trim(frxResEtiq."DESC_PROD")]</text>
      <text name="mmPadron" x="49" y="0" width="22" height="5" size="8" wordWrap="false">[frxResEtiq."DESC_PADRON"]</text>
      <text name="mmMarca" x="71" y="0" width="20" height="5" size="8" wordWrap="false">[frxResEtiq."DESC_MARCA"]</text>
      <text name="q33" x="91" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''33'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q34" x="98.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''34'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q35" x="106" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''35'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q36" x="113.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''36'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q37" x="121" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''37'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q38" x="128.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''38'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q39" x="136" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''39'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q40" x="143.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''40'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q41" x="151" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''41'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q42" x="158.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''42'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q43" x="166" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''43'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="q44" x="173.5" y="0" width="7.5" height="5" size="8" align="right" hideZeros="true">[SUM(IIF(frxResEtiqGrade."TAM" = ''44'', frxResEtiqGrade."QTDE", 0), DetailGrade)]</text>
      <text name="qTotal" x="181" y="0" width="9" height="5" size="8" align="right" bold="true">[SUM(frxResEtiqGrade."QTDE", DetailGrade)]</text>
      <line name="lnLinha" x="0" y="5" width="190" height="0" lineColor="#bbbbbb"/>
    </band>
  </page>
</report>
', 'frmLoteCxUnit', 0, '2024-05-06 07:08:09', NULL, 5, NULL);

INSERT INTO REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP)
VALUES (904, 'Caixas em ordem escolhida', 'LoteCxUnit-ordenado.fr3', '<?xml version="1.0" encoding="UTF-8"?>
<!-- Demo: the lot''s boxes in an order the operator can change on the sort page (kind "TD":
     the page "dpOrdenacao" with "cbListaDB"); the stored orders are in REPORTS_ORDENACAO.
     ASCII only (accents as character references): it travels inside db/demo-reports.sql. -->
<report name="Caixas do lote em ordem">
  <settings paper="A4" orientation="portrait" margins="10"/>
  <dialogPage name="dpOrdenacao" caption="Ordena&#231;&#227;o do relat&#243;rio" width="380" height="290">
    <comboBox name="cbListaDB" x="8" y="8" width="364" height="24"/>
    <label name="lbDisp" x="8" y="38" width="160" height="18" text="Campos dispon&#237;veis"/>
    <listBox name="listDisp" x="8" y="58" width="160" height="170"/>
    <button name="sbUp" x="174" y="96" width="32" height="26" text="Acima"/>
    <button name="sbDown" x="174" y="128" width="32" height="26" text="Abaixo"/>
    <label name="lbSelec" x="212" y="38" width="160" height="18" text="Ordenar por"/>
    <listBox name="listSelec" x="212" y="58" width="160" height="170"/>
    <checkBox name="cbOrdenarDecrescente" x="8" y="236" width="200" height="20" text="Ordem decrescente"/>
    <button name="btnOk" x="292" y="254" width="80" height="28" text="OK" modalResult="ok"/>
  </dialogPage>
  <page name="Page1">
    <band type="reportTitle" name="Titulo" height="14">
      <text name="mmTitulo" x="0" y="0" width="190" height="7" size="13" bold="true">[TITULO_RELATORIO] - lote [FormatFloat(''000000'', frxDBDataset1."ID_CL")]</text>
      <text name="mmEmpresa" x="0" y="7" width="190" height="5">[NOME_EMPRESA]</text>
    </band>
    <band type="columnHeader" name="Colunas" height="6">
      <rect name="rcCab" x="0" y="0" width="190" height="6" fill="#dddddd"/>
      <text name="hProduto" x="1" y="0.5" width="85" height="5" bold="true">Produto</text>
      <text name="hTam" x="86" y="0.5" width="15" height="5" bold="true" align="right">Tam.</text>
      <text name="hMarca" x="105" y="0.5" width="45" height="5" bold="true">Marca</text>
      <text name="hCaixa" x="150" y="0.5" width="40" height="5" bold="true">Caixa</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxLoteCxUnitItens" height="5">
      <text name="mmProduto" x="1" y="0" width="85" height="5" wordWrap="false">[frxLoteCxUnitItens."PROD"] [Trim(frxLoteCxUnitItens."DESC_PROD")]</text>
      <text name="mmTam" x="86" y="0" width="15" height="5" align="right">[frxLoteCxUnitItens."TAM"]</text>
      <text name="mmMarca" x="105" y="0" width="45" height="5" wordWrap="false">[frxLoteCxUnitItens."DESC_MARCA"]</text>
      <text name="mmCaixa" x="150" y="0" width="40" height="5">[frxLoteCxUnitItens."CODIGO_CXUNIT_LI"]</text>
    </band>
    <band type="pageFooter" name="Rodape" height="6">
      <text name="mmPagina" x="110" y="1" width="80" height="5" size="8" align="right">P&#225;gina [Page#] de [TotalPages#]</text>
    </band>
  </page>
</report>
', 'frmLoteCxUnit', 0, '2024-05-06 07:08:09', NULL, 5, NULL);

INSERT INTO REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) VALUES (0, 904, 'frxDBDataset1', NULL);
INSERT INTO REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) VALUES (0, 904, 'frxLoteCxUnitItens', 'DESC_PROD;TAM');

/* New templates take their numbers after these. */
SET GENERATOR COD_REPORTS TO 1000;
